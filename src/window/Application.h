#pragma once

#include <QApplication>
#include <QTranslator>

namespace window {

// The application object: an exception that escapes an event handler is reported in the standard error box,
// and the program goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    static const QString Title;

    // Settings that must come before the application object exists (the web view's needs).
    static void prepare();
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator m_qtTexts;
};

} // namespace window
