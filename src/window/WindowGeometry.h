#pragma once

class QWidget;

namespace window {

// The window's size and place, and whether it was maximised, as it was last closed; kept in the user's settings
// file, a group of its own. False where nothing usable is kept.
bool RestoreWindowGeometry(QWidget& window);
void SaveWindowGeometry(const QWidget& window);

} // namespace window
