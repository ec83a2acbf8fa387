#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace bridge {

// The built-in address of the results page, bundled with the program.
inline const QUrl ResultsPageAddress{QStringLiteral("qrc:/soft/qorvel/index.html")};

// The page of the results view. Its own resources stay in the view; a link to the web opens in the desktop's
// browser, and no other address is ever shown in the window.
class ResultsPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

    static bool OpensExternally(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

} // namespace bridge
