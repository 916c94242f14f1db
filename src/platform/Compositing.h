#pragma once

namespace zorva {

// Whether the desktop composites the windows, so a window's transparent
// parts show what is behind it. Without it they show black: a window with
// rounded corners then draws an opaque shape instead.
//
// On X11 a compositing manager owns the "_NET_WM_CM_S<screen>" selection
// (asked at each call: one round trip to the local server, as the manager
// may start or stop at any time); Wayland always composites; other
// platforms (offscreen) count as compositing.
bool windowsComposited();

}  // namespace zorva
