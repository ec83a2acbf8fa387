#pragma once

#include "bridge/ResultsPage.h"
#include "bridge/ResultsView.h"
#include "history/KeptSearches.h"
#include "history/SearchHistory.h"
#include "run/SearchSession.h"
#include "run/SearchThread.h"
#include "settings/AppSettings.h"
#include "skin/SkinData.h"
#include "window/BadgeList.h"

#include <QScopedPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace Ui {
class TForm1;
}
namespace skin {
class SkinFrame;
}
namespace window {
struct SettingsChoice;
}

// The one window: keyword, credit range and mall filter above, the results page below.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // The settings come from the window's maker or, where it gives none, are loaded without waiting for the secret
    // store (the first search waits for them instead); the settings dialog replaces them while the window lives.
    // Searches are kept in the history at `historyPath`; an empty path keeps and reads none.
    explicit TForm1(std::optional<settings::AppSettings> settings, const QUrl& resultsPage = bridge::ResultsPageAddress,
                    const QString& historyPath = history::SearchHistory::DefaultPath(), QWidget* parent = nullptr);
    ~TForm1() override;

    // New settings for the searches from here on, as the settings dialog hands them in; the connection and cookies
    // stay unless the host changes. A search waiting for the settings goes out with them.
    void useSettings(settings::AppSettings settings);
    // How long the page may take to answer a call before the search counts as failed (10 s unless changed).
    void setPageCallTimeout(std::chrono::milliseconds timeout) { m_session.setPageCallTimeout(timeout); }

signals:
    // After every search run: its page call, its failure message, or its cancelling.
    void searchRunFinished();
    // After loading more pages has stopped, for whatever reason.
    void pageLoadingStopped();

public slots:
    void m_sosoClick();
    // The settings dialog: the application key and the tool's host.
    void openSettings();
    // The searches kept, in the results page.
    void openHistory();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void m_webSaveAsked(const QString& csv);
    void m_webLinkNotOpened(const QUrl& url);
    void m_webFigureSearchAsked(const QJsonObject& inputs);
    void writeList(const QString& path, const QString& csv);
    search::ShopQuery readInputs();
    run::SessionHooks sessionHooks();
    run::KeptHooks keptHooks();
    void fetch(const search::ShopQuery& query, std::stop_token stop, std::function<void(search::SearchOutcome)> done);
    void restoreTabOrder();
    void wireControls();
    void fillCreditSelectors();
    void addSettingsToTheMenu();
    void wireHistory();
    void wireMarks();
    void showInputs(const search::ShopQuery& query);
    void saveSettings(const window::SettingsChoice& choice, const std::function<void(std::optional<QString>)>& done);
    void storeAnswered(quint64 keyChoice, const window::SettingsChoice& choice, const settings::StoreAnswer& stored,
                       bool hostChanged, const std::function<void(std::optional<QString>)>& done);
    std::optional<QString> keepKey(const window::SettingsChoice& choice,
                                   const std::optional<settings::StoreAnswer>& stored, bool hostChanged);
    void warnAboutAnOpenKeyFile();

    const QScopedPointer<Ui::TForm1> m_ui;
    skin::SkinFrame* bsBusinessSkinForm1 = nullptr;
    const skin::CompressedStoredSkin bsCompressedStoredSkin1;
    const skin::SkinData bsSkinData1;
    const window::BadgeList ImageList2;
    settings::AppSettings m_settings;
    bool m_settingsLoaded = false;           // the settings are in, the key from the store included
    std::function<void()> m_fetchWhenLoaded; // the search that waits for them
    const QUrl m_resultsPage;
    history::KeptSearches m_kept;
    // The session outlives the search thread, which stops its search and ends before the session goes.
    run::SearchSession m_session;
    run::SearchThread IdHTTP1; // the HTTP client, on the searches' own thread
    bridge::ResultsView* m_results = nullptr;
    QSize m_webMargins;      // right and below the results page inside the client area; the page takes what is added
    quint64 m_keyChoice = 0; // the newest choice of where the key goes; the store's answers to older ones are late
    bool m_keyFileWarned = false; // the page has said once that the key's file is open to other accounts
};
