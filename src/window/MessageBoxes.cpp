/*
 * Shows the application's modal message boxes. Both public functions end in one helper, which
 * builds the box and either hands it to the hook or runs it until it is answered.
 */
#include "MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace window {
namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook instance;
    return instance;
}

void exec(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // Plain text keeps an error that happens to contain markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    if (hook()) {
        hook()(box);
        return;
    }
    // The box needs its final size before it can be centred.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
    box.exec();
}

} // namespace

void SetMessageBoxHook(MessageBoxHook newHook)
{
    // An empty function takes the hook out again, since exec() tests it before each use.
    hook() = std::move(newHook);
}

void ShowMessage(const QString& text)
{
    exec(QMessageBox::NoIcon, text);
}

void ShowErrorBox(QString text)
{
    // A sentence that already ends in a Chinese full stop keeps it alone.
    if (!text.isEmpty() && text.back() > u'.' && text.back() != u'。')
        text += u'.';
    exec(QMessageBox::Critical, text);
}

} // namespace window
