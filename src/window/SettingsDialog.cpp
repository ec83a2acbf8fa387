/*
 * Lets the person edit the settings and hands them to the owner's save function, closing only when
 * that reports success. Each edit of the host runs checkHost, which enables or disables the Save
 * button, and accept starts a save only while that button is enabled. A save may be answered much
 * later, so each has a number, and saved ignores an answer that is not for the latest one. The
 * button that clears the history exists only if the owner calls offerToForgetHistory. Sentences
 * about saving and clearing share one line, and the dialog's height is fitted again whenever one
 * changes.
 */
#include "SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "search/SearchSettings.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstring>

namespace window {

namespace {

QString keyPlaceSentence(const settings::AppSettings& current)
{
    if (current.storeAnswers)
        return QStringLiteral("应用密钥将保存在桌面的密钥库中。");
    return QStringLiteral("没有可用的密钥库：应用密钥将保存在设置文件 %1 中，只有您自己能读取。")
        .arg(settings::UserSettingsFile());
}

} // namespace

SettingsDialog::SettingsDialog(const settings::AppSettings& current, SaveSettings save, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::SettingsDialog)
    , m_save(std::move(save))
    , m_storeAnswers(current.storeAnswers)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPushButton* saveButton = m_ui->m_buttons->button(QDialogButtonBox::Save);
    QPushButton* cancelButton = m_ui->m_buttons->button(QDialogButtonBox::Cancel);
    saveButton->setText(QStringLiteral("保存"));
    saveButton->setAccessibleName(QStringLiteral("保存"));
    cancelButton->setText(QStringLiteral("取消"));
    cancelButton->setAccessibleName(QStringLiteral("取消"));
    saveButton->setDefault(true);
    // The action role neither accepts nor rejects the dialog, so a click does only what is
    // connected here: it saves again with the key going to the file.
    m_toFile = m_ui->m_buttons->addButton(QStringLiteral("改存到设置文件"), QDialogButtonBox::ActionRole);
    m_toFile->setAccessibleName(m_toFile->text());
    m_toFile->hide();
    connect(m_toFile, &QPushButton::clicked, this, [this] { this->save(true); });

    // The key itself is never put into the field; the placeholder only tells whether one is set. A
    // field left empty reaches the save function as an empty key.
    m_ui->m_appKey->setPlaceholderText(current.keyPlace == settings::KeyPlace::Nowhere
                                           ? QStringLiteral("粘贴应用密钥")
                                           : QStringLiteral("已设置；留空则不变"));
    m_ui->m_apiHost->setPlaceholderText(QString::fromLatin1(search::BuiltInToolHost));
    m_ui->m_apiHost->setText(current.search.apiHost);
    m_ui->m_details->setChecked(current.details);
    m_ui->m_keyPlace->setText(keyPlaceSentence(current));
    m_ui->m_problem->hide();
    // The reason a host is refused comes and goes while it is typed: its line keeps its room, so the dialog stays.
    m_ui->m_hostProblem->setText(QStringLiteral("端口"));
    // Measured while the sample text is in the label; checkHost puts the real text in at the end
    // of the constructor.
    m_ui->m_hostProblem->setMinimumHeight(m_ui->m_hostProblem->sizeHint().height());
    QSizePolicy keepsRoom = m_ui->m_hostProblem->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_ui->m_hostProblem->setSizePolicy(keepsRoom);

    connect(m_ui->m_showKey, &QPushButton::toggled, this, [this](bool shown) {
        m_ui->m_appKey->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_ui->m_showKey->setText(shown ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    });
    connect(m_ui->m_apiHost, &QLineEdit::textChanged, this, &SettingsDialog::checkHost);
    connect(m_ui->m_buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    // 取消 works while the store is waited for: the dialog goes, and what the store answers is still kept.
    connect(m_ui->m_buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    // The host was filled in before textChanged was connected, so the first check has to be made
    // by hand.
    checkHost();
    m_ui->m_appKey->setFocus();
}

SettingsDialog::~SettingsDialog() = default;

QString SettingsDialog::HostProblem(const QString& apiHost)
{
    if (apiHost.isEmpty() || search::IsToolHost(apiHost))
        return {};
    if (apiHost.contains(QLatin1String("://")))
        return QStringLiteral("只能经 http 访问搜索服务：请只填写主机和端口，不带“%1”。")
            .arg(search::Printable(apiHost.section(QLatin1String("://"), 0, 0) + QStringLiteral("://")));
    if (const auto slash = apiHost.indexOf(u'/'); slash >= 0)
        return QStringLiteral("请只填写主机和端口，不带路径“%1”。").arg(search::Printable(apiHost.mid(slash)));
    if (apiHost.count(u':') > 1)
        return QStringLiteral("不支持 IPv6 地址：请填写主机名或 IPv4 地址。");
    const QString host = apiHost.section(u':', 0, 0);
    if (host.isEmpty())
        return QStringLiteral("请在端口前填写主机名或 IPv4 地址。");
    if (!search::IsToolHost(host))
        return QStringLiteral("“%1”不是主机名或 IPv4 地址。").arg(search::Printable(host));
    return QStringLiteral("端口须是 1 到 65535 之间的数字。");
}

void SettingsDialog::checkHost()
{
    const QString problem = HostProblem(search::HostSetting(m_ui->m_apiHost->text()));
    m_ui->m_hostProblem->setText(problem);
    m_ui->m_hostProblem->setVisible(!problem.isEmpty());
    m_ui->m_buttons->button(QDialogButtonBox::Save)->setEnabled(problem.isEmpty());
    fitToContents();
}

// A sentence that comes or goes changes the height the wrapped lines need; the dialog follows once the layout
// has taken the change.
void SettingsDialog::fitToContents()
{
    // The zero timer runs once the pending events are handled, and is dropped if the dialog is
    // destroyed first. The width stays as the person left it.
    QTimer::singleShot(0, this, [this] { resize(width(), heightForWidth(width())); });
}

void SettingsDialog::accept()
{
    // Overrides the closing of the dialog: Save and Enter only start a save, and a second Enter
    // during one does nothing.
    if (!m_saving && m_ui->m_buttons->button(QDialogButtonBox::Save)->isEnabled())
        save(false);
}

// Storing may wait for the desktop to unlock its store, for a minute: the dialog says what it waits for, and
// stays live.
void SettingsDialog::save(bool keyToFile)
{
    const SettingsChoice choice{m_ui->m_appKey->text().trimmed().toUtf8(), search::HostSetting(m_ui->m_apiHost->text()),
                                keyToFile, m_ui->m_details->isChecked()};
    // The desktop's store is waited for only when it answers, the key is not meant for the file
    // and a new key was typed. A change of host alone shows the plain saving sentence and no
    // button for the file.
    const bool toStore = m_storeAnswers && !keyToFile && !choice.appKey.isEmpty();
    setSaving(true, toStore ? QStringLiteral("正在等待桌面密钥库……") : QStringLiteral("正在保存……"));
    m_toFile->setVisible(toStore);
    // If save 1 waits for the store and the person chooses the file instead, that becomes save 2,
    // and a late answer to save 1 is ignored. The number and m_saving are set before the call, so
    // an answer given at once is accepted too.
    const int attempt = ++m_attempt;
    m_save(choice, [dialog = QPointer(this), attempt](const std::optional<QString>& failure) {
        if (dialog)
            dialog->saved(attempt, failure);
    });
}

void SettingsDialog::saved(int attempt, const std::optional<QString>& failure)
{
    // The second test drops a repeated answer to a save that is already finished.
    if (attempt != m_attempt || !m_saving)
        return;
    setSaving(false, failure.value_or(QString()));
    m_toFile->hide();
    // The base class's accept closes the dialog; this class's own would start another save.
    if (!failure)
        QDialog::accept();
}

// Nothing is forgotten on one click: the first asks, with how much would go, and the same button then forgets. The
// shops' marks and notes stay unless the person ticks them too.
void SettingsDialog::offerToForgetHistory(std::function<void(std::function<void(HistoryHeld)>)> count,
                                          std::function<void(bool, std::function<void(bool ok)> done)> forget)
{
    const QString offer = QStringLiteral("清除搜索历史");
    QPushButton* button = m_ui->m_buttons->addButton(offer, QDialogButtonBox::ResetRole);
    button->setAccessibleName(offer);
    // Push buttons in a dialog are auto-default, which would let Enter press this one while it has
    // the focus.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this,
            [this, button, offer, marks = m_ui->m_forgetMarks, count = std::move(count), forget = std::move(forget)] {
                // Stays disabled until the count or the clearing answers, so a second click cannot
                // overlap the first.
                button->setEnabled(false);
                // Either answer may come after the dialog is gone. The button is destroyed with
                // the dialog, so testing the dialog covers both.
                const QPointer dialog(this);
                // The button's text is its state: with the offer on it a click asks for the count,
                // with the confirming text it forgets.
                if (button->text() == offer) {
                    count([dialog, button](HistoryHeld held) {
                        if (dialog)
                            dialog->askToForget(button, held);
                    });
                    return;
                }
                // Hiding the box does not change its tick, which is read on the next line.
                marks->hide();
                forget(marks->isChecked(), [dialog, button, offer](bool ok) {
                    if (!dialog)
                        return;
                    button->setText(offer);
                    button->setAccessibleName(offer);
                    // After success the button stays disabled while this dialog lives; after a
                    // failure it starts again from the first question.
                    button->setEnabled(!ok);
                    dialog->say(ok ? QStringLiteral("搜索历史已清除。") : QStringLiteral("未能清除搜索历史。"));
                });
            });
}

void SettingsDialog::askToForget(QPushButton* button, HistoryHeld held)
{
    const bool any = held.searches > 0 || held.marks > 0;
    // With nothing held the button keeps its first text and stays disabled.
    button->setEnabled(any);
    if (any) {
        button->setText(QStringLiteral("确认清除"));
        button->setAccessibleName(button->text());
    }
    QCheckBox* marks = m_ui->m_forgetMarks;
    // The &M gives the box a keyboard shortcut; the accessible name leaves it out so that it is
    // not read aloud.
    marks->setText(QStringLiteral("同时清除 %1 家店铺的标记和备注(&M)").arg(held.marks));
    marks->setAccessibleName(QStringLiteral("同时清除 %1 家店铺的标记和备注").arg(held.marks));
    // Ticked beforehand only when marks are all there is to clear. With 12 searches and 3 marks
    // the box is shown unticked, with 0 and 3 it is shown ticked, and with 12 and 0 it stays
    // hidden and unticked.
    marks->setChecked(held.searches == 0);
    marks->setVisible(held.marks > 0);
    say(held.searches > 0 ? QStringLiteral("清除全部 %1 次搜索？").arg(held.searches)
        : held.marks > 0 ? QStringLiteral("搜索历史中没有保存的搜索。要清除店铺的标记和备注吗？")
                         : QStringLiteral("搜索历史中没有保存的搜索。"));
}

void SettingsDialog::say(const QString& sentence)
{
    m_ui->m_problem->setText(sentence);
    m_ui->m_problem->show();
    fitToContents();
}

void SettingsDialog::setSaving(bool saving, const QString& sentence)
{
    // The fields give up the focus while they wait, and take it back after, so that Enter saves again.
    if (saving)
        m_focusBefore = focusWidget();
    m_saving = saving;
    // Disabling a widget takes the focus from it, which is why the focus is noted before this.
    m_ui->m_appKey->setEnabled(!saving);
    m_ui->m_apiHost->setEnabled(!saving);
    m_ui->m_showKey->setEnabled(!saving);
    m_ui->m_details->setEnabled(!saving);
    m_ui->m_buttons->button(QDialogButtonBox::Save)->setEnabled(!saving);
    m_ui->m_problem->setText(sentence);
    m_ui->m_problem->setVisible(!sentence.isEmpty());
    // Comes after the fields are enabled again, since a disabled widget cannot take the focus.
    if (!saving && m_focusBefore)
        m_focusBefore->setFocus();
    fitToContents();
}

} // namespace window
