#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <utility>

namespace bridge {

// The built-in address of the results page, bundled with the program.
inline const QUrl ResultsPageAddress{QStringLiteral("qrc:/soft/qorvel/index.html")};

// The page of the results view. It shows only its own folder (the folder of the page it was made for); a link to
// the web opens in the desktop's browser, and no other address is ever shown in the window. The one address
// "settings" beside the page is the page's way to ask for the window's settings.
class ResultsPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ResultsPage(const QUrl& home, QObject* parent);

    const QUrl& home() const { return m_home; }
    // An address inside the page's own folder.
    bool isOwn(const QUrl& url) const;
    static bool OpensExternally(const QUrl& url);
    // True once after a navigation of the whole page was refused: the load that ends with it completes nothing.
    bool takeRefusal() { return std::exchange(m_refused, false); }

signals:
    // The page asked for the window's settings, by going to "settings" in its own folder.
    void settingsRequested();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QUrl m_home;
    bool m_refused = false;
};

} // namespace bridge
