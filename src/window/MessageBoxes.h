#pragma once

#include <QString>

#include <functional>

class QMessageBox;

namespace window {

// Every modal box goes through here; a test sets a hook that answers the box instead of a person.
using MessageBoxHook = std::function<void(QMessageBox&)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A plain message: no icon, one OK button, the application's title, centred on the screen.
void ShowMessage(const QString& text);
// The standard error report: the error's text, the application's title, an error icon and one OK button.
void ShowErrorBox(QString text);

} // namespace window
