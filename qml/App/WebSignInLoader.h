#pragma once

class QQmlEngine;

namespace zorva {

// The web sign-in back end until the first web sign-in. The sign-in window
// (Zorva.Auth) is a plugin built on the web engine, which the app does not
// load at start; the first web sign-in imports it into `engine`, which puts
// the module's own back end in place, and hands this sign-in over to it.
void installWebSignInLoader(QQmlEngine& engine);

}  // namespace zorva
