#pragma once

class QWindow;

namespace zorva {

// Makes `window` a floating notice of the desktop rather than a tool window
// of the app: on X11 it is override-redirect (on every virtual desktop and
// over fullscreen windows, which window managers put above all they manage),
// typed as a notification, kept above, sticky, on all desktops and out of
// the task bar and pager for whatever still reads the hints, with no tie to
// the app's own windows. No window manager restacks it: its owner raises it
// at each showing. Applied before every showing; call before the window is
// first shown. Elsewhere nothing.
void keepWindowAboveOtherApplications(QWindow& window);

}  // namespace zorva
