#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace window {

using PathAnswer = std::function<void(const QString& path)>;

// Every file dialog goes through here; a test sets a hook that answers instead of a person, when it likes.
using SaveFileHook = std::function<void(const QString& suggestedPath, PathAnswer answer)>;
void SetSaveFileHook(SaveFileHook hook);

// Asks where to save a CSV file, starting from `suggestedPath`, and returns at once: the window goes on while the
// dialog is open. `answer` gets the path, empty when the user cancels; never once `parent` is gone.
void AskSaveCsvPath(QWidget* parent, const QString& suggestedPath, PathAnswer answer);

} // namespace window
