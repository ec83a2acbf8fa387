#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace bridge {

// The built-in address of the results page, bundled with the program.
inline const QUrl ResultsPageAddress{QStringLiteral("qrc:/soft/qorvel/index.html")};

// Hands a web address to the desktop; false when no program can open it. A test sets a hook that answers
// instead.
using OpenUrlHook = std::function<bool(const QUrl& url)>;
void SetOpenUrlHook(OpenUrlHook hook);

// The page of the results view. It shows only its own folder (the folder of the page it was made for); a link to
// the web opens in the desktop's browser, and no other address is ever shown in the window.
class ResultsPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ResultsPage(const QUrl& home, QObject* parent);

    // An address inside the page's own folder.
    bool isOwn(const QUrl& url) const;
    static bool OpensExternally(const QUrl& url);
    // The last navigation of the whole page was refused: the load that ends with it brings no new document.
    bool refusedLastNavigation() const { return m_refusedLast; }
    // Opens a web address in the desktop's browser, or says that none could.
    void openExternally(const QUrl& url);
    // The same, saying nothing: false where no program could.
    static bool tryOpening(const QUrl& url);

signals:
    // The page has the text of a writebody call and is drawing it; said while the call still runs.
    void drawing();
    // No program could open the link.
    void linkNotOpened(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The page's own script says "drawing" on the console: a console message reaches the window while the page is
    // still busy, which an answer or a navigation cannot.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    QUrl m_home;
    bool m_refusedLast = false;
};

} // namespace bridge
