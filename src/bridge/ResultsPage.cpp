/*
 * Sorts the addresses the results page is asked to open into three outcomes: loaded in the window,
 * handed to the desktop's browser, or dropped. A link wanting its own window gets a short-lived
 * page that goes through the same hand-over and never loads anything. One hook, shared by the
 * process, can replace the desktop. Console messages are filtered for the drawing cue.
 */
#include "ResultsPage.h"

#include <QDesktopServices>

namespace bridge {
namespace {

// What the page's writebody says on the console once it has the text.
const QString DrawingCue = QStringLiteral("quendrix:drawing");

OpenUrlHook& openUrlHook()
{
    static OpenUrlHook hook;
    return hook;
}

// Stands in for a new window that a link with target=_blank asks for: hands the address to the desktop.
class ExternalLinkPage : public QWebEnginePage
{
public:
    explicit ExternalLinkPage(ResultsPage* opener)
        : QWebEnginePage(opener->profile(), opener)
        , m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (ResultsPage::OpensExternally(url))
            m_opener->openExternally(url);
        // Deletion waits for the event loop, because the web engine is still inside this object's
        // own callback.
        deleteLater();
        return false;
    }

private:
    ResultsPage* m_opener;
};

} // namespace

void SetOpenUrlHook(OpenUrlHook hook)
{
    openUrlHook() = std::move(hook);
}

bool ResultsPage::OpensExternally(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

ResultsPage::ResultsPage(const QUrl& home, QObject* parent)
    : QWebEnginePage(parent)
    , m_home(home)
{
}

bool ResultsPage::isOwn(const QUrl& url) const
{
    // The slash stays in the prefix: for /soft/qorvel/index.html it is /soft/qorvel/, so a sibling
    // such as /soft/qorvel2/ does not match.
    const QString folder = m_home.path().left(m_home.path().lastIndexOf(u'/') + 1);
    return url.scheme() == m_home.scheme() && url.host() == m_home.host() && url.path().startsWith(folder);
}

bool ResultsPage::tryOpening(const QUrl& url)
{
    return openUrlHook() ? openUrlHook()(url) : QDesktopServices::openUrl(url);
}

void ResultsPage::openExternally(const QUrl& url)
{
    if (!tryOpening(url))
        emit linkNotOpened(url);
}

bool ResultsPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // A subframe leaves the flag alone, since ResultsView::loadFinished reads it to judge the
    // whole document's load.
    if (isMainFrame)
        m_refusedLast = !isOwn(url);
    if (isOwn(url) || (!isMainFrame && url.scheme() == QLatin1String("about")))
        return true;
    if (OpensExternally(url))
        openExternally(url);
    return false;
}

void ResultsPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source)
{
    if (message == DrawingCue && isOwn(QUrl(source))) {
        emit drawing();
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

QWebEnginePage* ResultsPage::createWindow(WebWindowType)
{
    return new ExternalLinkPage(this);
}

} // namespace bridge
