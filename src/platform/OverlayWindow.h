#pragma once

class QWindow;

namespace zorva {

// Makes `window` a floating notice of the desktop rather than a tool window
// of the app: on X11 it is typed as a notification and kept above, sticky
// and out of the task bar and pager, with no tie to the app's own windows,
// so window managers that hide an inactive application's tool windows keep
// it in view while the user works in another program. Applied before every
// showing (window managers drop a hidden window's state). Elsewhere nothing.
void keepWindowAboveOtherApplications(QWindow& window);

}  // namespace zorva
