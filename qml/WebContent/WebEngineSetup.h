#pragma once

#include <QStringList>

namespace zorva::webengine {

// What must be in place before the web engine starts in this process: the
// web sign-in's callback schemes (the engine refuses new schemes once it
// runs) and its process settings. Every way into the web engine in the app
// loads this library (the formula pages and the sign-in window), and loading
// it sets them (at once, or when a program that links it makes its
// application object), so the engine is loaded only when first needed and is
// still set up first.

// Every callback scheme registered.
QStringList callbackSchemes();

}  // namespace zorva::webengine
