#include "ResultsView.h"

#include "bridge/PageCall.h"
#include "bridge/PageRequests.h"
#include "bridge/ResultsPage.h"

#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace bridge {

ResultsView::ResultsView(QWebEngineView* view, const QUrl& home, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_page(new ResultsPage(home, view))
    , m_home(home)
{
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // The page copies links and names itself.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);

    auto* requests = new PageRequests(this);
    auto* channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("quendrix"), requests);
    m_page->setWebChannel(channel);
    connect(requests, &PageRequests::settingsAsked, this, &ResultsView::settingsAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::cancelAsked, this, &ResultsView::cancelAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::saveAsked, this, &ResultsView::saveAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::nextPageAsked, this, &ResultsView::nextPageAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::allPagesAsked, this, &ResultsView::allPagesAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::stopLoadingAsked, this, &ResultsView::stopLoadingAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::keptAsked, this, &ResultsView::keptAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::forgetKeptAsked, this, &ResultsView::forgetKeptAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::searchAgainAsked, this, &ResultsView::searchAgainAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::historyLeft, this, &ResultsView::historyLeft, Qt::QueuedConnection);
    connect(requests, &PageRequests::figureSearchAsked, this, &ResultsView::figureSearchAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::marksAsked, this, &ResultsView::marksAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::markAsked, this, &ResultsView::markAsked, Qt::QueuedConnection);
    connect(requests, &PageRequests::linksAsked, this, &ResultsView::openLinks, Qt::QueuedConnection);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loadUnderway = true; });
    // Queued: a run never starts inside one of the web view's own notifications.
    connect(m_page, &QWebEnginePage::loadFinished, this, &ResultsView::loadFinished, Qt::QueuedConnection);
    connect(
        m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this] {
            emit processEnded();
            m_view->setUrl(m_home);
        },
        Qt::QueuedConnection);
    // Some addresses (about:blank) reach the view without asking the page; the view goes home from them.
    connect(
        m_page, &QWebEnginePage::urlChanged, this,
        [this](const QUrl& url) {
            if (!url.isEmpty() && !m_page->isOwn(url))
                m_view->setUrl(m_home);
        },
        Qt::QueuedConnection);
    connect(m_page, &ResultsPage::drawing, this, &ResultsView::drawing);
    connect(m_page, &ResultsPage::linkNotOpened, this, &ResultsView::linkNotOpened);
    m_view->setUrl(m_home);
}

// Each web address in the desktop's browser; where the first finds no program, none is tried again and all of them
// are handed back. Anything else the page names is never opened.
void ResultsView::openLinks(const QStringList& links)
{
    QStringList web;
    for (const QString& link : links) {
        if (ResultsPage::OpensExternally(QUrl(link)))
            web.append(link);
    }
    for (const QString& link : web) {
        if (!ResultsPage::tryOpening(QUrl(link))) {
            emit linksNotOpened(web);
            return;
        }
    }
}

void ResultsView::loadFinished(bool ok)
{
    // A load reports its end more than once at times; a refused navigation ends without a new document; a document
    // outside the page's folder is on its way out, as the view goes home.
    const bool refused = !ok && m_page->refusedLastNavigation();
    // The exchange stands first so that the flag is cleared even when the load is then left
    // unreported. With one start and two ends, the first end takes true and can report; the second
    // finds false and stays silent.
    if (std::exchange(m_loadUnderway, false) && !refused && m_page->isOwn(m_page->url()))
        emit documentComplete();
}

void ResultsView::writeBody(const QByteArray& text, std::function<void(bool ok)> answered,
                            const std::function<void()>& tookPiece)
{
    CallWriteBody(*m_page, text, std::move(answered), tookPiece);
}

void ResultsView::appendBody(const QByteArray& text, std::function<void(bool ok)> answered)
{
    CallWithText(*m_page, QStringLiteral("appendbody"), text, std::move(answered));
}

void ResultsView::tell(const QJsonObject& status)
{
    CallWriteStatus(*m_page, status);
}

void ResultsView::focusFilter()
{
    m_view->setFocus(Qt::ShortcutFocusReason);
    // The typeof test makes this do nothing in a document that has no such function, such as one
    // still loading.
    m_page->runJavaScript(QStringLiteral("typeof focusFilter === 'function' && focusFilter()"));
}

void ResultsView::setBusy(bool busy)
{
    // A child widget with a cursor of its own hides its parent's, so each one is set. They are
    // looked up at each call, as the view's children can change.
    QList<QWidget*> surfaces = m_view->findChildren<QWidget*>();
    surfaces.append(m_view);
    for (QWidget* surface : surfaces) {
        if (busy)
            surface->setCursor(Qt::BusyCursor);
        else
            surface->unsetCursor();
    }
}

} // namespace bridge
