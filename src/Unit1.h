#pragma once

#include "search/HttpClient.h"
#include "search/ToolAddress.h"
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

// The built-in address of the results page, bundled with the program.
inline const QUrl ResultsPageAddress{QStringLiteral("qrc:/soft/qorvel/index.html")};

// The one window: keyword, credit range and mall filter above, the results page below.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(const QUrl& resultsPage = ResultsPageAddress, QWidget* parent = nullptr);
    ~TForm1() override;

signals:
    // After every search run, its page call and any failure message.
    void searchRunFinished();

public slots:
    void m_sosoClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void m_webDocumentComplete(bool ok);
    QByteArray QueryShops(const QByteArray& queryText);
    void runSearch();
    void startRunSoon();
    void restoreTabOrder();
    void wireControls();
    void fillCreditSelectors();

    const QScopedPointer<Ui::TForm1> m_ui;
    skin::SkinFrame* bsBusinessSkinForm1 = nullptr;
    const skin::CompressedStoredSkin bsCompressedStoredSkin1;
    const skin::SkinData bsSkinData1;
    const window::BadgeList ImageList2;
    search::HttpClient IdHTTP1;
    std::optional<search::ToolAddress> m_tool; // none when the ApiHost setting is malformed
    const QUrl m_resultsPage;

    bool m_loadUnderway = false; // a document load has started and not yet been answered by a run
    bool m_running = false;
    bool m_triggeredWhileRunning = false;
};
