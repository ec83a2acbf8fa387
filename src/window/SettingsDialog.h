#pragma once

#include "settings/AppSettings.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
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
    bool keyToFile = false; // the key goes into the settings file, not to the desktop's secret store
    bool details = false;   // every search asks for each shop's seller, commission rate, promotions and items
};

// Keeps the choice, and calls `done` once it is kept (however long the secret store takes): nothing, or on
// failure the sentence that says why, and the dialog stays open with what was typed.
using SaveSettings =
    std::function<void(const SettingsChoice& choice, std::function<void(std::optional<QString> failure)> done)>;

// The application key and the tool's host, entered without a text editor. The key is never shown unless the
// person asks to see what they typed; a key already set stays unseen.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(const settings::AppSettings& current, SaveSettings save, QWidget* parent);
    ~SettingsDialog() override;

    void accept() override;
    // What the history holds: searches, and shops marked or noted.
    struct HistoryHeld
    {
        int searches = 0;
        int marks = 0;
    };
    // Offers "清除搜索历史", asked once more with how much it holds (`count`) and whether the shops' marks go too,
    // before `forget` empties the history and says whether it could.
    void offerToForgetHistory(std::function<void(std::function<void(HistoryHeld)> counted)> count,
                              std::function<void(bool withMarks, std::function<void(bool ok)> done)> forget);

    // The reason a host is refused, in the window's language; empty for a good one.
    static QString HostProblem(const QString& apiHost);

private:
    void askToForget(QPushButton* button, HistoryHeld held);
    void checkHost();
    void fitToContents();
    void save(bool keyToFile);
    void saved(int attempt, const std::optional<QString>& failure);
    void setSaving(bool saving, const QString& sentence);
    void say(const QString& sentence);

    const QScopedPointer<Ui::SettingsDialog> m_ui;
    SaveSettings m_save;
    bool m_storeAnswers = false;
    QPushButton* m_toFile = nullptr; // while the secret store is waited for: the settings file instead
    int m_attempt = 0;               // answers to an earlier attempt are no longer awaited
    bool m_saving = false;
    QPointer<QWidget> m_focusBefore; // where the focus was when saving began
};

} // namespace window
