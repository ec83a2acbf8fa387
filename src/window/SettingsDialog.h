#pragma once

#include "settings/AppSettings.h"

#include <QDialog>
#include <QScopedPointer>

#include <functional>
#include <optional>

namespace Ui {
class SettingsDialog;
}

namespace window {

// What the settings dialog asks to keep: a new key (empty: the key stays as it is) and the tool's host (empty:
// the built-in host).
struct SettingsChoice
{
    QByteArray appKey;
    QString apiHost;
};

// Keeps the choice; on failure, the sentence that says why, and the dialog stays open with what was typed.
using SaveSettings = std::function<std::optional<QString>(const SettingsChoice& choice)>;

// The application key and the tool's host, entered without a text editor. The key is never shown unless the
// person asks to see what they typed; a key already set stays unseen.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(const settings::AppSettings& current, SaveSettings save, QWidget* parent);
    ~SettingsDialog() override;

    void accept() override;

    // The host as the setting keeps it: an address pasted with "http://" and a "/" after host[:port] loses them.
    static QString HostSetting(const QString& typed);
    // The reason a host is refused, in the window's language; empty for a good one.
    static QString HostProblem(const QString& apiHost);

private:
    void checkHost();
    void fitToContents();

    const QScopedPointer<Ui::SettingsDialog> m_ui;
    SaveSettings m_save;
};

} // namespace window
