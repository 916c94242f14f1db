# Precompiled headers: the Qt and QCoro headers nearly every file parses are
# compiled once for the core library and once for everything built on Qt
# Quick (the QML modules' code, what qmlcachegen writes, the tests), instead
# of once per file. A cold build takes about half the time.
#
# GCC takes a precompiled header only where every macro defined when it was
# built is defined the same way: the shared one is built with the definitions
# all its users have (those the core library passes on) and without Qt Test,
# whose headers read macros that differ between test folders, and without Qt's
# plugin header, which reads QT_STATICPLUGIN. -Winvalid-pch says so where a
# user is refused.
option(ZORVA_PCH "Precompile the widely used headers (GCC)" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # clang refuses, rather than skips, a precompiled header built with other
  # macros, and the sanitizer build (the one clang build) is not the slow one.
  set(ZORVA_PCH OFF)
endif()

function(zorva_core_pch target)
  if(ZORVA_PCH)
    # Named in angle brackets, so the header CMake writes around it is the
    # same text in every checkout and the compiler cache serves them all.
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake")
    target_precompile_headers(${target} PRIVATE "<zorva_precompiled.h>")
  endif()
endfunction()

if(ZORVA_PCH)
  add_library(zorva_pch_quick OBJECT "${CMAKE_SOURCE_DIR}/cmake/zorva_precompiled_quick.cpp")
  # Only the core's usage requirements (definitions and options); Qt Quick's
  # headers are reached through include folders alone, so no QT_QUICK_LIB or
  # QT_QML_LIB is defined for users that have neither.
  target_link_libraries(zorva_pch_quick PRIVATE zorva_core)
  target_include_directories(zorva_pch_quick SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Quick,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Qml,INTERFACE_INCLUDE_DIRECTORIES>)
  target_include_directories(zorva_pch_quick PRIVATE "${CMAKE_SOURCE_DIR}/cmake")
  target_precompile_headers(zorva_pch_quick PRIVATE "<zorva_precompiled_quick.h>")
endif()

# Gives `target` the shared Qt Quick precompiled header. Its users must link
# the core library (so they carry its definitions).
function(zorva_quick_pch target)
  if(ZORVA_PCH)
    target_precompile_headers(${target} REUSE_FROM zorva_pch_quick)
    # Where the header is refused, its text is read instead and must be found.
    target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake")
    target_include_directories(${target} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::Quick,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:Qt6::Qml,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE -Winvalid-pch -Wno-error=invalid-pch)
  endif()
endfunction()

# Gives every C++ target defined in `dir` and its subfolders that links the
# core library (directly, or through the test support) the shared header.
function(zorva_quick_pch_in_tree dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" AND libs MATCHES "(^|;)zorva_(core|test_support)(;|$)")
      zorva_quick_pch(${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zorva_quick_pch_in_tree("${sub}")
  endforeach()
endfunction()
