#pragma once

#include "platform/WebAuthSession.h"

class QQmlEngine;

namespace zorva {

// The web sign-in back end of the desktop app: the provider's page in a
// QtWebEngine window whose profile has a handler for the callback schemes,
// so the callback reaches this process and no other program.
class WebEngineAuth {
 public:
  // Makes this the default web sign-in back end of `engine`'s windows. The
  // callback schemes are registered when this library loads (see
  // WebEngineSetup); the web engine's profile and processes start with the
  // first sign-in window.
  static void install(QQmlEngine& engine);
};

}  // namespace zorva
