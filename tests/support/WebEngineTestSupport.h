#pragma once

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QTest>
#include <QtGlobal>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

namespace zorva::test {

// Before the application object: the web engine without GPU, one renderer for
// all pages, and without Chromium's sandbox, which refuses the root user.
inline void prepareWebEngine() {
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --renderer-process-limit=1");
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
}

}  // namespace zorva::test

// In a program that runs the web engine, under AddressSanitizer: Qt WebEngine
// frees some of its own objects with a sized delete of another size (inside
// libQt6WebEngineCore), and clang 14's AddressSanitizer can turn that check
// off only for a whole process, not for one library. So it is off in these
// programs alone (scripts/sanitizers/README.md); every other test keeps it.
#define ZORVA_WEBENGINE_SANITIZER_OPTIONS \
  extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

// The main of a test whose views load Zorva.Content (formulas and diagrams in
// web views): the web engine is set up before the application object.
#define ZORVA_WEBENGINE_TEST_MAIN(TestClass)             \
  ZORVA_WEBENGINE_SANITIZER_OPTIONS                      \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    zorva::test::prepareWebEngine();                     \
    QGuiApplication app(argc, argv);                     \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return zorva::test::runTests(tc, argc, argv);        \
  }
