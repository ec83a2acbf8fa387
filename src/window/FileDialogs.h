#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace window {

// Every file dialog goes through here; a test sets a hook that answers instead of a person.
using SaveFileHook = std::function<QString(const QString& suggestedPath)>;
void SetSaveFileHook(SaveFileHook hook);

// Asks where to save a CSV file, starting from `suggestedPath`; empty when the user cancels.
QString AskSaveCsvPath(QWidget* parent, const QString& suggestedPath);

} // namespace window
