#pragma once

#include "platform/WebAuthSession.h"

#include <QStringList>

class QQmlEngine;

namespace zorva {

// The web sign-in back end of the desktop app: the provider's page in a
// QtWebEngine window whose profile has a handler for the callback schemes,
// so the callback reaches this process and no other program.
class WebEngineAuth {
 public:
  // Before the application object exists: registers the callback schemes
  // ("zorvaapp" and Google's reversed client id) and readies QtWebEngine
  // (shared GL contexts); no web engine process starts here.
  static void prepare();
  static void prepare(const QStringList& callbackSchemes);
  // After the QML engine exists: makes this the default web sign-in back end.
  // The web engine's profile and processes start with the first sign-in window.
  static void install(QQmlEngine& engine);
  static QStringList callbackSchemes();
};

}  // namespace zorva
