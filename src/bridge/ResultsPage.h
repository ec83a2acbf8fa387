#pragma once

#include <QWebEnginePage>

namespace bridge {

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
