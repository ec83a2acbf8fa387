// The window under a window manager (openbox, run by tests/support/with-openbox), with keys typed through the X
// server as a person types them: the manager takes Alt+Space for its own menu, so the window's menu and its items
// have keys that reach the window; and 最大化 is the manager's to do.
#include "Unit1.h"
#include "WindowTestMain.h"
#include "bridge/ResultsPage.h"
#include "skin/SkinFrame.h"
#include "skin/WindowManager.h"
#include "window/SettingsDialog.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

class TestDesktopKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reachesTheMenuAndItsItemsByKey();
    void leavesMaximisingToTheManager();

private:
    std::unique_ptr<TForm1> m_form;
};

namespace {

// A key as the X server has it typed, to the window that has the focus.
bool type(const QString& key)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

} // namespace

void TestDesktopKeys::initTestCase()
{
    // Keys typed through the X server reach whatever has the focus: on a person's desktop, their own windows.
    if (qEnvironmentVariableIsEmpty("QUENDRIX_OPENBOX_DISPLAY"))
        QSKIP("types keys through the X server: run it under tests/support/with-openbox, on a display of its own");
    QTRY_VERIFY_WITH_TIMEOUT(skin::WindowManagerRuns(), 10000);
    settings::AppSettings settings;
    settings.search.apiHost = QStringLiteral("127.0.0.1:9"); // nothing listens: the start-up search fails at once
    m_form = std::make_unique<TForm1>(settings, bridge::ResultsPageAddress, QString()); // no history
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// F10 opens the window menu, whose items show their keys; Ctrl+, opens the settings from anywhere in the window.
void TestDesktopKeys::reachesTheMenuAndItsItemsByKey()
{
    QMenu* menu = m_form->findChild<skin::SkinFrame*>()->windowMenu();
    QStringList keys;
    for (const QAction* action : menu->actions()) {
        if (!action->shortcut().isEmpty())
            keys.append(action->text() + u' ' + action->shortcut().toString());
    }
    QCOMPARE(keys, (QStringList{QStringLiteral("设置… Ctrl+,"), QStringLiteral("&Close Alt+F4")}));
    QVERIFY(type(QStringLiteral("F10")));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(type(QStringLiteral("Escape")));
    QTRY_VERIFY(!menu->isVisible());
    QTRY_VERIFY(m_form->isActiveWindow());
    QVERIFY(type(QStringLiteral("ctrl+comma")));
    QTRY_VERIFY(m_form->findChild<window::SettingsDialog*>());
    m_form->findChild<window::SettingsDialog*>()->reject();
}

void TestDesktopKeys::leavesMaximisingToTheManager()
{
    QMenu* menu = m_form->findChild<skin::SkinFrame*>()->windowMenu();
    emit menu->aboutToShow();
    const auto action = [&](const QString& text) {
        for (QAction* found : menu->actions()) {
            if (found->text() == text)
                return found;
        }
        return static_cast<QAction*>(nullptr);
    };
    action(QStringLiteral("最大化"))->trigger();
    QTRY_VERIFY(m_form->isMaximized());
    QTRY_COMPARE(m_form->frameGeometry(), m_form->screen()->availableGeometry());
    emit menu->aboutToShow();
    QVERIFY(!action(QStringLiteral("最大化"))->isEnabled());
    action(QStringLiteral("还原"))->trigger();
    QTRY_VERIFY(!m_form->isMaximized());
}

QUENDRIX_WINDOW_TEST_MAIN(TestDesktopKeys)

#include "tst_desktopkeys.moc"
