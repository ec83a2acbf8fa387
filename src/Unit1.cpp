#include "Unit1.h"

#include "ui_Unit1.h"

#include "history/AnswerShops.h"
#include "run/FigureInputs.h"
#include "run/PageMarks.h"
#include "run/RunStatus.h"
#include "search/CreditLevels.h"
#include "settings/SettingsFile.h"
#include "skin/HoverBlend.h"
#include "skin/SkinFrame.h"
#include "window/Application.h"
#include "window/CreditListDelegate.h"
#include "window/CreditWords.h"
#include "window/FileDialogs.h"
#include "window/ListExport.h"
#include "window/MessageBoxes.h"
#include "window/OneLineText.h"
#include "window/SettingsDialog.h"
#include "window/WindowGeometry.h"
#include "window/WindowPlacement.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTimer>

#include <exception>

namespace {

const QString FailureMessage = QStringLiteral("未能搜索出卖家店铺，遗憾！！");

// The search button's face, blended from blue to green as the mouse comes over it.
QString buttonFace(const skin::SkinData& skin, qreal hotness)
{
    const QColor face = skin.face(hotness);
    return QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }"
                          "QPushButton:pressed { background: %3; }")
        .arg(face.lighter(170).name(), face.name(), skin.faceHot().name());
}

// The settings as they stand when the window is made; a malformed host is reported once, and every search says
// so again in the page until it is mended.
settings::AppSettings checked(settings::AppSettings settings)
{
    if (settings.keyIsList)
        window::ShowErrorBox(QStringLiteral("设置文件 %1 中的 AppKey 含有双引号之外的逗号：请把它写在双引号中，"
                                            "或在“设置”中重新保存密钥。")
                                 .arg(settings.keyFile));
    if (!settings.search.hostIsValid())
        window::ShowErrorBox(
            QStringLiteral("设置文件 %1 中的 ApiHost 值“%2”不是“主机”或“主机:端口”，改正之前搜索不会有结果。")
                .arg(settings::UserSettingsFile(), search::Printable(settings.search.apiHost)));
    return settings;
}

QString whereTheKeyIs(const settings::SavedKey& saved)
{
    if (saved.place == settings::KeyPlace::File)
        return QStringLiteral("应用密钥已保存在设置文件 %1 中，只有您自己能读取。").arg(saved.file);
    QString sentence = QStringLiteral("应用密钥已保存在桌面的密钥库中。");
    if (saved.leftInFile)
        sentence += QStringLiteral("设置文件 %1 中仍有旧的应用密钥，但该文件无法改写。").arg(saved.file);
    else if (!saved.file.isEmpty())
        sentence += QStringLiteral("设置文件 %1 中的应用密钥已删除。").arg(saved.file);
    return sentence;
}

} // namespace

TForm1::TForm1(std::optional<settings::AppSettings> settings, const QUrl& resultsPage, const QString& historyPath,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_ui(new Ui::TForm1)
    , bsSkinData1(bsCompressedStoredSkin1)
    , m_settings(settings ? checked(std::move(*settings)) : settings::AppSettings{})
    , m_settingsLoaded(settings.has_value())
    , m_resultsPage(resultsPage)
    , m_kept(historyPath)
    , m_session(sessionHooks(), settings::UserSettingsFile(), keptHooks())
    , IdHTTP1(m_settings.search)
{
    m_ui->setupUi(this);
    setWindowTitle(window::Application::Title);
    bsBusinessSkinForm1 = new skin::SkinFrame(bsSkinData1, this);
    setStyleSheet(bsSkinData1.styleSheet());
    const QRect web = m_ui->m_web->geometry();
    m_webMargins = m_ui->m_client->size() - QSize(web.right() + 1, web.bottom() + 1);
    // The window opens at the form's size and never gets smaller; the results page takes the room added.
    setMinimumSize(skin::SkinFrame::outerSize(m_ui->m_client->size()));
    resize(minimumSize());
    fillCreditSelectors();
    wireControls();
    addSettingsToTheMenu();
    wireHistory();
    restoreTabOrder();
    m_ui->m_sr->setFocus();

    try {
        FormCreate();
    } catch (const std::exception& error) {
        window::ShowErrorBox(QString::fromUtf8(error.what()));
    }
    if (!m_settingsLoaded) {
        settings::LoadSettingsLater([form = QPointer(this)](settings::AppSettings loaded) {
            // Settings saved from the dialog meanwhile are newer than these.
            if (form && !form->m_settingsLoaded)
                form->useSettings(checked(std::move(loaded)));
        });
    }
}

TForm1::~TForm1() = default;

void TForm1::fillCreditSelectors()
{
    for (QComboBox* selector : {m_ui->m_sr, m_ui->m_er}) {
        selector->setItemDelegate(new window::CreditListDelegate(selector));
        for (int level = 0; level < window::BadgeList::Count; ++level)
            selector->addItem(ImageList2.icon(level), QString());
        for (int level = 0; level < window::BadgeList::Count; ++level)
            selector->setItemData(level, window::CreditWords(level), Qt::AccessibleTextRole);
    }
}

void TForm1::wireControls()
{
    connect(m_ui->m_soso, &QPushButton::clicked, this, &TForm1::m_sosoClick);
    new skin::HoverBlend(m_ui->m_soso,
                         [this](qreal hotness) { m_ui->m_soso->setStyleSheet(buttonFace(bsSkinData1, hotness)); });
    m_ui->m_key->installEventFilter(this);
    m_ui->m_key->setValidator(new window::OneLineText(m_ui->m_key));
    // Ctrl+F reaches the list's filter from every control, the results page included.
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    addAction(find);

    m_ui->m_web->installEventFilter(this);
    m_results = new bridge::ResultsView(m_ui->m_web, m_resultsPage, this);
    connect(find, &QAction::triggered, m_results, &bridge::ResultsView::focusFilter);
    using run::SearchSession;
    connect(m_results, &bridge::ResultsView::documentComplete, &m_session, &SearchSession::documentComplete);
    // The page comes back with a process of its own; its load starts a run as at start-up.
    connect(m_results, &bridge::ResultsView::processEnded, &m_session, &SearchSession::pageProcessEnded);
    connect(m_results, &bridge::ResultsView::nextPageAsked, &m_session, &SearchSession::loadNext);
    connect(m_results, &bridge::ResultsView::allPagesAsked, &m_session, &SearchSession::loadAll);
    connect(m_results, &bridge::ResultsView::stopLoadingAsked, &m_session, &SearchSession::stopLoading);
    connect(m_results, &bridge::ResultsView::drawing, &m_session, &SearchSession::pageDrawing);
    connect(m_results, &bridge::ResultsView::cancelAsked, &m_session, &SearchSession::cancelSearch);
    connect(m_results, &bridge::ResultsView::settingsAsked, this, &TForm1::openSettings);
    connect(m_results, &bridge::ResultsView::figureSearchAsked, this, &TForm1::m_webFigureSearchAsked);
    connect(m_results, &bridge::ResultsView::saveAsked, this, &TForm1::m_webSaveAsked);
    connect(m_results, &bridge::ResultsView::linkNotOpened, this, &TForm1::m_webLinkNotOpened);
    connect(&m_session, &SearchSession::loadingStopped, this, &TForm1::pageLoadingStopped);
    connect(&m_session, &SearchSession::runFinished, this, &TForm1::warnAboutAnOpenKeyFile);
    connect(&m_session, &SearchSession::runFinished, this, &TForm1::searchRunFinished);
}

run::SessionHooks TForm1::sessionHooks()
{
    return {
        [this] { return readInputs(); },
        [this](const search::ShopQuery& query) { showInputs(query); },
        [this](const search::ShopQuery& query, std::stop_token stop, std::function<void(search::SearchOutcome)> done) {
            fetch(query, std::move(stop), std::move(done));
        },
        [this](const QByteArray& text, std::function<void(bool)> done, const std::function<void()>& pieceTaken) {
            m_results->writeBody(text, std::move(done), pieceTaken);
        },
        [this](const QByteArray& text, std::function<void(bool)> done) {
            m_results->appendBody(text, std::move(done));
        },
        [this](const QJsonObject& status) { m_results->tell(status); },
        [] { window::ShowMessage(FailureMessage); },
        [this](bool busy) { m_results->setBusy(busy); },
    };
}

// Without a history (History=false) the session keeps nothing and lists nothing.
run::KeptHooks TForm1::keptHooks()
{
    if (!m_kept.enabled())
        return {};
    using history::KeptSearches;
    return {
        // The key, where the service echoed it into the list, is not kept.
        [this](const history::SearchInputs& inputs, bool startup, const QByteArray& text,
               KeptSearches::Compared compared) {
            m_kept.firstPageShown(inputs, startup, history::WithoutKey(text, m_settings.search.appKey),
                                  std::move(compared));
        },
        [this](const QByteArray& text, KeptSearches::Compared compared) {
            m_kept.laterPageShown(history::WithoutKey(text, m_settings.search.appKey), std::move(compared));
        },
        [this] { m_kept.leaveShown(); },
        [this](std::function<void(QList<history::SearchSummary>)> listed) { m_kept.list(std::move(listed)); },
        [this](qint64 id, std::function<void(std::optional<history::KeptSearch>)> loaded) {
            m_kept.load(id, std::move(loaded));
        },
        [this](qint64 id, std::function<void()> forgotten) { m_kept.forget(id, std::move(forgotten)); },
    };
}

// Searches on the searches' thread, once the settings are in.
void TForm1::fetch(const search::ShopQuery& query, std::stop_token stop,
                   std::function<void(search::SearchOutcome)> done)
{
    auto start = [this, query, stop = std::move(stop), done = std::move(done)]() mutable {
        IdHTTP1.start(query, std::move(stop), this, std::move(done));
    };
    if (m_settingsLoaded)
        start();
    else
        m_fetchWhenLoaded = std::move(start);
}

void TForm1::FormCreate()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window::RestoreWindowGeometry(*this)) {
        const QSize outer = frameGeometry().size();
        move(window::KeptOnScreen(window::CentredWindowPosition(outer, screen->geometry().size()), outer,
                                  screen->availableGeometry()));
    }
    m_ui->m_sr->setCurrentIndex(search::DefaultLowestLevel);
    m_ui->m_er->setCurrentIndex(search::DefaultHighestLevel);
}

// Widgets made after the layout (the frame, the view's focus proxy when it first shows a page) join the tab
// chain where they are made; this puts the controls back in their order.
void TForm1::restoreTabOrder()
{
    QWidget* const order[] = {m_ui->m_sr, m_ui->m_er, m_ui->m_key, m_ui->m_mall, m_ui->m_soso, m_ui->m_web};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The keyword box selects all of its text whenever it takes the focus, also by a click.
    if (watched == m_ui->m_key && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_ui->m_key, &QLineEdit::selectAll);
    // Down in the keyword box opens the keywords searched before.
    if (watched == m_ui->m_key && event->type() == QEvent::KeyPress && m_ui->m_key->completer() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !m_ui->m_key->completer()->popup()->isVisible()) {
        m_ui->m_key->completer()->setCompletionPrefix(QString());
        m_ui->m_key->completer()->complete();
        return true;
    }
    if (watched == m_ui->m_web && event->type() == QEvent::ChildPolished)
        restoreTabOrder();
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    const QWidget* focus = QApplication::focusWidget();
    const bool inPage = focus && (focus == m_ui->m_web || m_ui->m_web->isAncestorOf(focus));
    // Qt has default buttons only in dialogs; Enter that no control took presses the search button. Enter inside
    // the results page belongs to the page.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !inPage) {
        m_ui->m_soso->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_session.escape())
        return;
    QWidget::keyPressEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    const QSize client = size() - skin::SkinFrame::outerSize(QSize(0, 0));
    m_ui->m_client->resize(client);
    const QPoint web = m_ui->m_web->pos();
    m_ui->m_web->resize(client - QSize(web.x(), web.y()) - m_webMargins);
    QWidget::resizeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    window::SaveWindowGeometry(*this);
    QWidget::closeEvent(event);
}

// The list goes where the person chooses; the window goes on while they choose.
void TForm1::m_webSaveAsked(const QString& csv)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir(documents).exists() ? documents : QDir::homePath();
    const QString name = window::SuggestedCsvName(m_session.shown().query.keyword, QDate::currentDate());
    window::AskSaveCsvPath(this, QDir(folder).filePath(name),
                           [this, csv](const QString& chosen) { writeList(window::CsvPath(chosen), csv); });
}

void TForm1::writeList(const QString& path, const QString& csv)
{
    if (path.isEmpty())
        return;
    QString problem = window::FolderProblem(QFileInfo(path).absolutePath());
    if (problem.isEmpty())
        problem = window::SaveCsv(path, csv);
    m_results->tell(problem.isEmpty() ? run::ExportedStatus(QDir::toNativeSeparators(path))
                                      : run::NotExportedStatus(problem));
}

// Enter in the page's figure inputs: a search with them. Whether the figures are shown is a setting, kept.
void TForm1::m_webFigureSearchAsked(const QJsonObject& inputs)
{
    const std::optional<search::ShopQuery> figures = run::FiguresAsked(inputs);
    if (!figures) {
        m_results->tell(run::MessageStatus(QStringLiteral("条件有误：佣金为 0–100 的百分数，推广量和商品数为整数。")));
        return;
    }
    if (figures->details != m_settings.details && !settings::SaveDetails(m_settings, figures->details))
        m_results->tell(run::MessageStatus(
            QStringLiteral("无法写入设置文件 %1，下次启动时不会记住是否显示数字。").arg(settings::UserSettingsFile())));
    m_settings.details = figures->details;
    m_session.searchWith(*figures);
}

// Without a program to open it, the link is put where the user can paste it.
void TForm1::m_webLinkNotOpened(const QUrl& url)
{
    QGuiApplication::clipboard()->setText(url.toString());
    m_results->tell(run::MessageStatus(QStringLiteral("没有可以打开链接的浏览器，链接已复制。")));
}

void TForm1::m_sosoClick()
{
    m_session.search();
}

void TForm1::addSettingsToTheMenu()
{
    QMenu* menu = bsBusinessSkinForm1->windowMenu();
    auto* settingsAction = new QAction(QStringLiteral("设置…"), menu);
    // Reached from the keyboard under a window manager too, which takes Alt+Space; the menu shows the keys.
    settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAction(settingsAction);
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, settingsAction);
    menu->insertSeparator(first);
    connect(settingsAction, &QAction::triggered, this, &TForm1::openSettings);
}

// The keyword box offers the keywords searched before, the newest first, and Down opens them; Ctrl+H lists the
// searches kept.
// Marks and notes belong to the shops, in the history's database; without a history the page keeps them until it
// closes, and says so when one is set.
void TForm1::wireMarks()
{
    connect(m_results, &bridge::ResultsView::marksAsked, this, [this] {
        m_kept.marks([results = QPointer(m_results)](const QList<history::ShopMark>& marks) {
            if (results)
                results->tell(run::MarksStatus(marks));
        });
    });
    connect(m_results, &bridge::ResultsView::markAsked, this, [this](const QJsonArray& entries) {
        if (!m_kept.enabled()) {
            m_results->tell(run::MessageStatus(QStringLiteral("搜索历史已关闭，标记和备注只保留到窗口关闭。")));
            return;
        }
        m_kept.mark(run::MarksFromPage(entries, QDateTime::currentDateTime()),
                    [results = QPointer(m_results)](bool ok) {
                        if (results && !ok)
                            results->tell(run::MessageStatus(QStringLiteral("未能保存标记和备注。")));
                    });
    });
    connect(m_results, &bridge::ResultsView::linksNotOpened, this, [this](const QStringList& links) {
        QGuiApplication::clipboard()->setText(links.join(u'\n'));
        m_results->tell(
            run::MessageStatus(QStringLiteral("没有可以打开链接的浏览器，%1 个链接已复制。").arg(links.size())));
    });
}

void TForm1::wireHistory()
{
    wireMarks();
    if (!m_kept.enabled())
        return;
    connect(&m_kept, &history::KeptSearches::trouble, this,
            [this](const QString& sentence) { m_results->tell(run::MessageStatus(sentence)); });
    auto* keywords = new QStringListModel(this);
    auto* completer = new QCompleter(keywords, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    m_ui->m_key->setCompleter(completer);
    connect(&m_kept, &history::KeptSearches::keywordsChanged, keywords, &QStringListModel::setStringList);
    connect(m_results, &bridge::ResultsView::keptAsked, &m_session, &run::SearchSession::showKept);
    connect(m_results, &bridge::ResultsView::forgetKeptAsked, &m_session, &run::SearchSession::forgetKept);
    connect(m_results, &bridge::ResultsView::searchAgainAsked, &m_session, &run::SearchSession::searchAgain);
    connect(m_results, &bridge::ResultsView::historyLeft, &m_session, &run::SearchSession::historyLeft);
    auto* historyAction = new QAction(QStringLiteral("搜索历史…"), this);
    historyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    addAction(historyAction);
    QMenu* menu = bsBusinessSkinForm1->windowMenu();
    menu->insertAction(menu->actions().value(1), historyAction);
    connect(historyAction, &QAction::triggered, this, &TForm1::openHistory);
}

void TForm1::openHistory()
{
    m_session.listKept();
    m_ui->m_web->setFocus();
}

void TForm1::showInputs(const search::ShopQuery& query)
{
    m_ui->m_key->setText(query.keyword);
    m_ui->m_sr->setCurrentIndex(query.lowest);
    m_ui->m_er->setCurrentIndex(query.highest);
    m_ui->m_mall->setChecked(query.mallOnly);
}

void TForm1::openSettings()
{
    if (findChild<window::SettingsDialog*>())
        return;
    auto* dialog = new window::SettingsDialog(
        m_settings,
        [this](const window::SettingsChoice& choice, const std::function<void(std::optional<QString>)>& done) {
            saveSettings(choice, done);
        },
        this);
    if (m_kept.enabled())
        dialog->offerToForgetHistory(
            [this](std::function<void(window::SettingsDialog::HistoryHeld)> counted) {
                m_kept.list([this, counted = std::move(counted)](const QList<history::SearchSummary>& searches) {
                    m_kept.marks([counted, searches = int(searches.size())](const QList<history::ShopMark>& marks) {
                        counted({searches, int(marks.size())});
                    });
                });
            },
            [this](bool withMarks, std::function<void(bool)> done) {
                m_kept.forgetAll(withMarks, [this, withMarks, done = std::move(done)](bool ok) {
                    // The page's marks follow what the history now holds.
                    if (ok && withMarks)
                        m_results->tell(run::MarksStatus({}));
                    done(ok);
                });
            });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The next search uses what is saved, without a restart. The window goes on while the secret store is waited for.
void TForm1::saveSettings(const window::SettingsChoice& choice, const std::function<void(std::optional<QString>)>& done)
{
    const bool hostChanged = choice.apiHost != m_settings.search.apiHost;
    // Whether the figures are shown holds for the searches from here on, as the page's own choice does.
    if ((hostChanged && !settings::SaveApiHost(m_settings, choice.apiHost)) ||
        (choice.details != m_settings.details && !settings::SaveDetails(m_settings, choice.details))) {
        done(QStringLiteral("未能保存：无法写入设置文件 %1。").arg(settings::UserSettingsFile()));
        return;
    }
    const quint64 keyChoice = choice.appKey.isEmpty() ? m_keyChoice : ++m_keyChoice;
    if (choice.appKey.isEmpty() || choice.keyToFile || !m_settings.storeAnswers) {
        done(keepKey(choice, std::nullopt, hostChanged));
        return;
    }
    settings::StoreKeyLater(choice.appKey, [form = QPointer(this), choice, hostChanged, done,
                                            keyChoice](const settings::StoreAnswer& stored) {
        if (form)
            form->storeAnswered(keyChoice, choice, stored, hostChanged, done);
    });
}

// The last choice of where the key goes wins: the store's late answer to an earlier one changes nothing, and a key
// it took after all goes again, as the person chose the file since.
void TForm1::storeAnswered(quint64 keyChoice, const window::SettingsChoice& choice, const settings::StoreAnswer& stored,
                           bool hostChanged, const std::function<void(std::optional<QString>)>& done)
{
    if (keyChoice == m_keyChoice)
        done(keepKey(choice, stored, hostChanged));
    else if (stored.kind == settings::StoreAnswer::Kind::Done && m_settings.keyPlace == settings::KeyPlace::File)
        settings::ForgetStoredKeyLater([](const settings::StoreAnswer&) {});
}

// Keeps the key where it now lives (the store's answer, or the file) and uses the settings from here on.
std::optional<QString> TForm1::keepKey(const window::SettingsChoice& choice,
                                       const std::optional<settings::StoreAnswer>& stored, bool hostChanged)
{
    QString notice;
    if (!choice.appKey.isEmpty()) {
        const settings::SavedKey saved = settings::SaveKeyAfterStore(m_settings, choice.appKey, stored);
        if (saved.place == settings::KeyPlace::Nowhere && !saved.changeable.isEmpty())
            return QStringLiteral("未能保存应用密钥：没有可用的密钥库，而其他用户能够修改 %1，密钥不会写入其中。")
                .arg(saved.changeable);
        if (saved.place == settings::KeyPlace::Nowhere)
            return QStringLiteral("未能保存应用密钥：没有可用的密钥库，也无法写入设置文件 %1。")
                .arg(settings::UserSettingsFile());
        notice = whereTheKeyIs(saved);
    }
    useSettings(m_settings);
    // The warning about a key file that others can read goes with its cause.
    if (m_keyFileWarned && !m_settings.keyFileOpen())
        m_results->tell(run::NoticeStatus(QString()));
    // Where the key now lives is said over the page, as a message: a search may replace what the page shows.
    if (!notice.isEmpty())
        m_results->tell(run::MessageStatus(notice));
    // The page's failure may be the old key's or host's doing: the search runs again, with the inputs as they stand.
    if (hostChanged || !choice.appKey.isEmpty())
        m_session.settingsSaved();
    return std::nullopt;
}

void TForm1::useSettings(settings::AppSettings settings)
{
    const bool newHost = settings.search.toolHost() != m_settings.search.toolHost();
    m_settings = std::move(settings);
    IdHTTP1.setSettings(m_settings.search);
    m_session.settingsChanged(newHost);
    m_settingsLoaded = true;
    if (auto fetch = std::exchange(m_fetchWhenLoaded, {}))
        fetch();
}

// Once per run of the program: a key still works from a file that others can read, and the page says so.
void TForm1::warnAboutAnOpenKeyFile()
{
    if (m_keyFileWarned || !m_settings.keyFileOpen())
        return;
    m_keyFileWarned = true;
    m_results->tell(run::NoticeStatus(
        QStringLiteral("应用密钥所在的文件 %1 其他用户也能读取：请在“设置”中重新保存密钥。").arg(m_settings.keyFile)));
}

// Reads the inputs as they stand; a lowest level above the highest is exchanged in the selectors themselves.
search::ShopQuery TForm1::readInputs()
{
    int lowest = m_ui->m_sr->currentIndex();
    int highest = m_ui->m_er->currentIndex();
    if (search::OrderCreditRange(lowest, highest)) {
        m_ui->m_sr->setCurrentIndex(lowest);
        m_ui->m_er->setCurrentIndex(highest);
    }
    search::ShopQuery query{m_ui->m_key->text(), m_ui->m_mall->isChecked(), lowest, highest};
    query.details = m_settings.details;
    return query;
}
