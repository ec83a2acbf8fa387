#include "ResultsPage.h"

#include <QDesktopServices>

namespace bridge {
namespace {

// Stands in for a new window that a link with target=_blank asks for: hands the address to the desktop.
class ExternalLinkPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (ResultsPage::OpensExternally(url))
            QDesktopServices::openUrl(url);
        deleteLater();
        return false;
    }
};

} // namespace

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
    const QString folder = m_home.path().left(m_home.path().lastIndexOf(u'/') + 1);
    return url.scheme() == m_home.scheme() && url.host() == m_home.host() && url.path().startsWith(folder);
}

bool ResultsPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (isMainFrame && url == m_home.resolved(QUrl(QStringLiteral("settings")))) {
        m_refused = true;
        emit settingsRequested();
        return false;
    }
    if (isMainFrame)
        m_refused = !isOwn(url);
    if (isOwn(url) || (!isMainFrame && url.scheme() == QLatin1String("about")))
        return true;
    if (OpensExternally(url))
        QDesktopServices::openUrl(url);
    return false;
}

QWebEnginePage* ResultsPage::createWindow(WebWindowType)
{
    return new ExternalLinkPage(profile(), this);
}

} // namespace bridge
