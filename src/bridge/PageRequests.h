#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace bridge {

// The one object the results page reaches through the web channel: what it may ask of the window, and nothing
// else (no property, no call into the window's state).
class PageRequests : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void openSettings() { emit settingsAsked(); }
    Q_INVOKABLE void cancelSearch() { emit cancelAsked(); }
    // The list as CSV text, to be saved where the person chooses.
    Q_INVOKABLE void saveList(const QString& csv) { emit saveAsked(csv); }
    Q_INVOKABLE void loadNextPage() { emit nextPageAsked(); }
    Q_INVOKABLE void loadAllPages() { emit allPagesAsked(); }
    Q_INVOKABLE void stopLoading() { emit stopLoadingAsked(); }
    // A kept search, by its number in the history: shown, or forgotten; and the search shown done again.
    Q_INVOKABLE void showKept(double id) { emit keptAsked(qint64(id)); }
    Q_INVOKABLE void forgetKept(double id) { emit forgetKeptAsked(qint64(id)); }
    Q_INVOKABLE void searchAgain() { emit searchAgainAsked(); }
    // A search with what the page's figure inputs ask (ranges, an order, the figures shown).
    Q_INVOKABLE void searchWith(const QJsonObject& figures) { emit figureSearchAsked(figures); }
    // The searches kept gave way to the list shown before them.
    Q_INVOKABLE void leaveHistory() { emit historyLeft(); }
    // The shops' marks and notes: every one kept, to be told; those set, to be kept.
    Q_INVOKABLE void sendMarks() { emit marksAsked(); }
    Q_INVOKABLE void markShops(const QJsonArray& marks) { emit markAsked(marks); }
    // Links of the page's to open in the desktop's browser.
    Q_INVOKABLE void openLinks(const QStringList& links) { emit linksAsked(links); }

signals:
    void settingsAsked();
    void cancelAsked();
    void saveAsked(const QString& csv);
    void nextPageAsked();
    void allPagesAsked();
    void stopLoadingAsked();
    void keptAsked(qint64 id);
    void forgetKeptAsked(qint64 id);
    void searchAgainAsked();
    void figureSearchAsked(const QJsonObject& figures);
    void historyLeft();
    void marksAsked();
    void markAsked(const QJsonArray& marks);
    void linksAsked(const QStringList& links);
};

} // namespace bridge
