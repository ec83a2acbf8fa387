#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>

class QWebEngineView;

namespace bridge {

class ResultsPage;

// The results page's one home: it puts the page into the view, keeps it on its own address, carries every call into
// it and turns what the page and its process do into the signals below. The page asks through the web channel.
class ResultsView : public QObject
{
    Q_OBJECT
public:
    ResultsView(QWebEngineView* view, const QUrl& home, QObject* parent = nullptr);

    // Hands the result text to the page's writebody: `answered(false)` when the page could not take it. `tookPiece`
    // comes as each piece of a long text is in.
    void writeBody(const QByteArray& text, std::function<void(bool ok)> answered,
                   const std::function<void()>& tookPiece);
    // Hands a later page's new shops (a result text) to the page's appendbody: `answered(false)` when the page could
    // not take them.
    void appendBody(const QByteArray& text, std::function<void(bool ok)> answered);
    // Tells the page a status: a run's, or a notice, a message, how saving ended.
    void tell(const QJsonObject& status);
    // Ctrl+F from anywhere: the page's filter box.
    void focusFilter();
    // The busy-but-usable cursor over the page while a search is under way.
    void setBusy(bool busy);
    ResultsPage* page() const { return m_page; }

signals:
    // A document of the page's own has loaded (once per load).
    void documentComplete();
    // The page's process ended; the page is loading again.
    void processEnded();
    // The page has the text of a writebody call and is drawing it.
    void drawing();
    void settingsAsked();
    void cancelAsked();
    // The page's list as CSV text, for the window to save.
    void saveAsked(const QString& csv);
    // More pages of the search: the next, every one left, or no more.
    void nextPageAsked();
    void allPagesAsked();
    void stopLoadingAsked();
    // A kept search to show, or to forget; the search shown to be done again.
    void keptAsked(qint64 id);
    void forgetKeptAsked(qint64 id);
    void searchAgainAsked();
    // A search with the page's figure inputs, as the page hands them over.
    void figureSearchAsked(const QJsonObject& figures);
    // The page shows the list it showed before the searches kept again.
    void historyLeft();
    // The shops' marks are asked for, or set (as the page hands them over).
    void marksAsked();
    void markAsked(const QJsonArray& marks);
    // No program could open a link of the page.
    void linkNotOpened(const QUrl& url);
    // No program could open the page's links, of which these are the web addresses.
    void linksNotOpened(const QStringList& links);

private:
    void loadFinished(bool ok);
    void openLinks(const QStringList& links);

    QWebEngineView* m_view;
    ResultsPage* m_page;
    QUrl m_home;
    bool m_loadUnderway = false; // a document load has started and not yet been reported
};

} // namespace bridge
