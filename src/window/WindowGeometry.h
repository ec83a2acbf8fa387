#pragma once

#include <QString>

class QWidget;

namespace window {

// The window's size and place, and whether it was maximised, as it was last closed: the window's own state, kept in
// a state file of its own ($XDG_STATE_HOME/quendrix/window.ini, else ~/.local/state/quendrix/window.ini), never in
// the person's settings file. False where nothing usable is kept.
bool RestoreWindowGeometry(QWidget& window);
void SaveWindowGeometry(const QWidget& window);
QString WindowStateFile();

} // namespace window
