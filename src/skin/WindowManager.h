#pragma once

namespace skin {

// Whether a window manager looks after the desktop's windows (maximises them, moves them on request). Under X11
// that is the manager that names itself on the root window, as the desktop's window managers all do; elsewhere
// (Wayland, Windows) there always is one.
bool WindowManagerRuns();

} // namespace skin
