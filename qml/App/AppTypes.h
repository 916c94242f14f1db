/*
 * Makes five C++ classes known to QML by name through empty gadget structs, so that views can use
 * them as property types while the objects themselves are made in C++.
 */
#pragma once

#include "app/AppShell.h"

#include <QtQml/qqml.h>

// The application object and what it owns, as the root views use them.
namespace zorva::appviews {

// Writing `AppShell {}` in a QML file is an error that shows the text below.
struct AppShellForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AppShell)
  QML_NAMED_ELEMENT(AppShell)
  QML_UNCREATABLE("one per process, made by the entry point")
};

struct RootRouterForeign {
  Q_GADGET
  QML_FOREIGN(zorva::RootRouter)
  QML_NAMED_ELEMENT(RootRouter)
  QML_UNCREATABLE("owned by the application object")
};

struct ConsentGateForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ConsentGate)
  QML_NAMED_ELEMENT(ConsentGate)
  QML_UNCREATABLE("owned by the application object")
};

struct ThemeManagerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ThemeManager)
  QML_NAMED_ELEMENT(ThemeManager)
  QML_UNCREATABLE("owned by the application object")
};

struct AppUpdaterForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AppUpdater)
  QML_NAMED_ELEMENT(AppUpdater)
  QML_UNCREATABLE("one per process")
};

}  // namespace zorva::appviews
