#pragma once

namespace zorva::sharedgl {

// The web engine draws into the windows' scene through one OpenGL context
// every window shares with. Making that context loads the GL driver, which
// takes about a tenth of a second; made the web engine's way, it is made on
// the window's thread before anything else can run. These make it on a thread
// of its own instead, while the window's thread reads the interface.
//
// Call before the application object exists: the context is put in place as
// the application starts, so nobody else makes another one.
void prepareInBackground();

// Waits until the context is made. Call before the first window can be
// exposed (before the event loop runs): every window's context shares with it.
void waitUntilReady();

}  // namespace zorva::sharedgl
