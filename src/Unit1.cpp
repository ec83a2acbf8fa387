#include "Unit1.h"

#include "ui_Unit1.h"

#include "bridge/PageCall.h"
#include "bridge/ResultsPage.h"
#include "search/CreditLevels.h"
#include "search/PublisherIds.h"
#include "search/QueryShops.h"
#include "search/QueryText.h"
#include "search/SearchSettings.h"
#include "skin/HoverBlend.h"
#include "skin/SkinFrame.h"
#include "window/CreditListDelegate.h"
#include "window/MessageBoxes.h"
#include "window/WindowPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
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

std::optional<search::ToolAddress> toolFromSettings()
{
    const search::SearchSettings settings = search::SearchSettings::load();
    const auto endpoint = settings.endpoint();
    if (!endpoint) {
        window::ShowErrorBox(QStringLiteral("The setting ApiHost is not a host or host:port: \"%1\"; searches will "
                                            "find nothing until it is mended")
                                 .arg(settings.apiHost));
        return std::nullopt;
    }
    return search::ToolAddress(*endpoint, settings.appKey);
}

} // namespace

TForm1::TForm1(const QUrl& resultsPage, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_ui(new Ui::TForm1)
    , bsSkinData1(bsCompressedStoredSkin1)
    , m_tool(toolFromSettings())
    , m_resultsPage(resultsPage)
{
    m_ui->setupUi(this);
    bsBusinessSkinForm1 = new skin::SkinFrame(bsSkinData1, this);
    setStyleSheet(bsSkinData1.styleSheet());
    setFixedSize(skin::SkinFrame::outerSize(m_ui->m_client->size()));
    fillCreditSelectors();
    wireControls();
    restoreTabOrder();
    m_ui->m_sr->setFocus();

    try {
        FormCreate();
    } catch (const std::exception& error) {
        window::ShowErrorBox(QString::fromUtf8(error.what()));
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
            selector->setItemData(level, QString::fromLatin1(search::CreditLevels[std::size_t(level)]),
                                  Qt::AccessibleTextRole);
    }
}

void TForm1::wireControls()
{
    connect(m_ui->m_soso, &QPushButton::clicked, this, &TForm1::m_sosoClick);
    new skin::HoverBlend(m_ui->m_soso,
                         [this](qreal hotness) { m_ui->m_soso->setStyleSheet(buttonFace(bsSkinData1, hotness)); });
    m_ui->m_key->installEventFilter(this);

    auto* page = new bridge::ResultsPage(m_ui->m_web);
    m_ui->m_web->setPage(page);
    m_ui->m_web->setContextMenuPolicy(Qt::NoContextMenu);
    m_ui->m_web->installEventFilter(this);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_loadUnderway = true; });
    connect(page, &QWebEnginePage::loadFinished, this, &TForm1::m_webDocumentComplete);
}

void TForm1::FormCreate()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(window::CentredWindowPosition(frameGeometry().size(), screen->geometry().size()));
    m_ui->m_sr->setCurrentIndex(search::DefaultLowestLevel);
    m_ui->m_er->setCurrentIndex(search::DefaultHighestLevel);
    IdHTTP1.setReadTimeout(std::chrono::milliseconds(10000));
    m_ui->m_web->setUrl(m_resultsPage);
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
    if (watched == m_ui->m_web && event->type() == QEvent::ChildPolished)
        restoreTabOrder();
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Qt has default buttons only in dialogs; Enter that no control took presses the search button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_ui->m_soso->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::m_webDocumentComplete(bool)
{
    // A load reports its end more than once at times, and a refused navigation ends without having started.
    if (!m_loadUnderway)
        return;
    m_loadUnderway = false;
    startRunSoon();
}

void TForm1::startRunSoon()
{
    // The run waits for the page in an event loop of its own. Inside the web view's notification, or inside any
    // posted event (which a zero timeout is), that loop would not see the events the web view posts; a real
    // timer starts the run from the main loop itself.
    QTimer::singleShot(std::chrono::milliseconds(1), this, &TForm1::m_sosoClick);
}

void TForm1::m_sosoClick()
{
    // A run waits for the page with an event loop of its own, so a trigger can arrive in the middle of it;
    // such triggers start one more run once this one has ended.
    if (m_running) {
        m_triggeredWhileRunning = true;
        return;
    }
    m_running = true;
    runSearch();
    m_running = false;
    emit searchRunFinished();
    if (std::exchange(m_triggeredWhileRunning, false))
        startRunSoon();
}

void TForm1::runSearch()
{
    try {
        int lowest = m_ui->m_sr->currentIndex();
        int highest = m_ui->m_er->currentIndex();
        if (search::OrderCreditRange(lowest, highest)) {
            m_ui->m_sr->setCurrentIndex(lowest);
            m_ui->m_er->setCurrentIndex(highest);
        }
        const QByteArray queryText =
            search::ComposeQueryText({m_ui->m_key->text(), m_ui->m_mall->isChecked(), lowest, highest});
        const QByteArray payload = search::RewritePublisherId(QueryShops(queryText));
        bridge::CallWriteBody(*m_ui->m_web->page(), payload);
    } catch (const std::exception&) {
        // The user learns that the search failed; the cause is no help to them.
        window::ShowMessage(FailureMessage);
    }
}

QByteArray TForm1::QueryShops(const QByteArray& queryText)
{
    return m_tool ? search::QueryShops(IdHTTP1, *m_tool, queryText) : QByteArray();
}
