#include "SkinFrame.h"

#include "skin/CaptionButton.h"
#include "skin/FrameEdges.h"
#include "skin/SkinData.h"
#include "skin/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace skin {

SkinFrame::SkinFrame(const SkinData& skin, QWidget* window)
    : QWidget(window)
    , m_skin(skin)
    , m_menu(new QMenu(this))
    , m_minimizeAction(m_menu->addAction(QStringLiteral("Mi&nimize")))
    , m_maximizeAction(m_menu->addAction(QStringLiteral("最大化")))
    , m_restoreAction(m_menu->addAction(QStringLiteral("还原")))
    , m_menuButton(new CaptionButton(CaptionButton::Kind::Menu, skin, this))
    , m_minimizeButton(new CaptionButton(CaptionButton::Kind::Minimize, skin, this))
    , m_closeButton(new CaptionButton(CaptionButton::Kind::Close, skin, this))
{
    m_menu->addSeparator();
    m_closeAction = m_menu->addAction(QStringLiteral("&Close"));
    m_closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // The shortcut works without a window manager too, and the menu shows it.
    window->addAction(m_closeAction);

    connect(m_minimizeAction, &QAction::triggered, window, &QWidget::showMinimized);
    connect(m_maximizeAction, &QAction::triggered, this, &SkinFrame::maximize);
    connect(m_restoreAction, &QAction::triggered, this, &SkinFrame::restore);
    connect(m_menu, &QMenu::aboutToShow, this, &SkinFrame::offerWindowStates);
    connect(m_closeAction, &QAction::triggered, window, &QWidget::close);
    connect(m_minimizeButton, &QAbstractButton::clicked, window, &QWidget::showMinimized);
    connect(m_closeButton, &QAbstractButton::clicked, window, &QWidget::close);
    connect(m_menuButton, &QAbstractButton::clicked, this, &SkinFrame::popupMenu);
    // Alt+Space opens the window menu, as the desktop's own frames do, its first item ready for Enter; a window
    // manager takes Alt+Space for its own menu, so F10 (which none takes) opens it too. The caption button says so.
    auto* openMenu = new QAction(this);
    openMenu->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::Key_F10)});
    window->addAction(openMenu);
    m_menuButton->setToolTip(QStringLiteral("窗口菜单（F10）"));
    m_menuButton->setAccessibleDescription(QStringLiteral("F10 或 Alt+空格"));
    connect(openMenu, &QAction::triggered, this, [this] {
        popupMenu();
        m_menu->setActiveAction(m_menu->actions().value(0));
    });

    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the cursor says where the border sizes the window
    setGeometry(window->rect());
    lower();
    window->installEventFilter(this);
}

bool SkinFrame::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)
        setGeometry(parentWidget()->rect());
    return QWidget::event(event);
}

// The frame fills the window at every size.
bool SkinFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SkinFrame::popupMenu()
{
    m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
}

// Covers the full width, with the top border and the corners in it, so callers that tell sizing
// from moving also ask edgesAt().
bool SkinFrame::inCaption(QPoint pos) const
{
    return pos.y() < CaptionHeight;
}

// A maximised window has no edges to grip.
Qt::Edges SkinFrame::edgesAt(QPoint pos) const
{
    if (maximized() || window()->minimumSize() == window()->maximumSize())
        return {};
    return EdgesAt(pos, size(), Border, 2 * CaptionHeight);
}

bool SkinFrame::maximized() const
{
    return m_normalGeometry || window()->isMaximized();
}

// Without a window manager a request to maximise changes nothing but the window's state (and its edges would stop
// sizing it): the window takes the screen less its panels by itself, as it moves and sizes itself then.
void SkinFrame::maximize()
{
    if (WindowManagerRuns()) {
        window()->showMaximized();
        return;
    }
    if (m_normalGeometry)
        return;
    m_normalGeometry = window()->geometry();
    window()->setGeometry(window()->screen()->availableGeometry());
}

void SkinFrame::restore()
{
    if (m_normalGeometry)
        window()->setGeometry(*std::exchange(m_normalGeometry, std::nullopt));
    else
        window()->showNormal();
}

void SkinFrame::toggleMaximized()
{
    if (maximized())
        restore();
    else
        maximize();
}

// The menu offers the states the window is not in.
void SkinFrame::offerWindowStates()
{
    m_maximizeAction->setEnabled(!maximized());
    m_restoreAction->setEnabled(maximized());
}

// The close button is moved first, because the minimise button takes its place from it. Both
// follow the right side, so this runs at every resize.
void SkinFrame::placeButtons()
{
    const int top = (CaptionHeight - m_closeButton->height()) / 2;
    m_menuButton->move(Border + 2, top);
    m_closeButton->move(width() - Border - 2 - m_closeButton->width(), top);
    m_minimizeButton->move(m_closeButton->x() - 2 - m_minimizeButton->width(), top);
}

void SkinFrame::resizeEvent(QResizeEvent*)
{
    placeButtons();
}

void SkinFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient frame(0, 0, 0, height());
    frame.setColorAt(0, m_skin.frameLight());
    frame.setColorAt(1, m_skin.frameDark());
    painter.fillRect(rect(), frame);
    painter.setPen(m_skin.frameDark().darker(140));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle at the right and
    // bottom, hence the smaller one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // The client area loses a border on the left and right, the caption at the top and a border at
    // the bottom.
    const QRect client(clientOffset(), size() - QSize(2 * Border, CaptionHeight + Border));
    painter.drawTiledPixmap(client, m_skin.background());
    paintCaption(painter);
}

void SkinFrame::paintCaption(QPainter& painter) const
{
    QLinearGradient strip(0, 0, 0, CaptionHeight);
    strip.setColorAt(0, m_skin.frameLight().lighter(112));
    strip.setColorAt(1, m_skin.frameLight().darker(108));
    // One pixel inside the frame, so that the outline already drawn stays visible.
    const QRect caption(1, 1, width() - 2, CaptionHeight - 2);
    painter.fillRect(caption, strip);

    QFont font(QStringLiteral("Arial"));
    // Set in pixels, as the caption's height is, so the title fits the strip at any font
    // resolution.
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    const QString title = window()->windowTitle();
    // The shadow goes first, one pixel right and down, so that the title is drawn over it.
    painter.setPen(SkinData::shade(SkinData::Shade::TitleShadow));
    painter.drawText(caption.translated(1, 1), Qt::AlignCenter, title);
    painter.setPen(SkinData::shade(SkinData::Shade::Title));
    painter.drawText(caption, Qt::AlignCenter, title);
}

void SkinFrame::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Edges are tested before the caption because the top border lies within it. A right press on
    // that border goes on to the caption's part and opens the menu.
    if (const Qt::Edges edges = edgesAt(pos); edges && event->button() == Qt::LeftButton) {
        // Without a window manager that offers a system resize, the edges follow the mouse by hand.
        QWindow* handle = window()->windowHandle();
        if (!handle || !handle->startSystemResize(edges))
            m_sizing = Sizing{edges, event->globalPosition().toPoint(), window()->geometry()};
        event->accept();
        return;
    }
    if (!inCaption(pos))
        return QWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        m_menu->popup(event->globalPosition().toPoint());
    else if (event->button() == Qt::LeftButton)
        m_captionPress = event->globalPosition().toPoint();
    event->accept();
}

void SkinFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // The exchange empties the remembered press, so one press starts at most one move. With a drag
    // distance of 10, going 6 across and 4 down is enough.
    if (m_captionPress && (global - *m_captionPress).manhattanLength() >= QApplication::startDragDistance())
        startMoving(*std::exchange(m_captionPress, std::nullopt));
    if (m_dragOffset) {
        // The offset keeps the grabbed point under the mouse: pressed at (500, 120) in a window at
        // (400, 100) it is (100, 20), and a mouse at (530, 140) puts the window at (430, 120).
        window()->move(global - *m_dragOffset);
    } else if (m_sizing) {
        // Reckoned from the start and not from the last step, so after being held at the minimum
        // size the edge meets the mouse again where it left it.
        window()->setGeometry(
            DraggedGeometry(m_sizing->start, m_sizing->edges, global - m_sizing->pressed, window()->minimumSize()));
    } else if (const Qt::Edges edges = edgesAt(event->position().toPoint())) {
        setCursor(EdgeCursor(edges));
    } else {
        unsetCursor();
    }
}

// The move starts once the mouse has gone some way: a press that the window manager took at once would leave no
// second click for a double click. Without a window manager that offers a system move, the window follows the
// mouse by hand.
void SkinFrame::startMoving(QPoint pressed)
{
    QWindow* handle = window()->windowHandle();
    m_normalGeometry.reset(); // moved off the whole screen, it is no longer maximised
    if (!handle || !handle->startSystemMove())
        m_dragOffset = pressed - window()->pos();
}

// Any button's release ends whatever was under way; clearing a member that is already empty does
// nothing.
void SkinFrame::mouseReleaseEvent(QMouseEvent*)
{
    m_captionPress.reset();
    m_dragOffset.reset();
    m_sizing.reset();
}

void SkinFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The border is left out, so a double click on the top edge does not maximise the window.
    if (inCaption(pos) && !edgesAt(pos) && event->button() == Qt::LeftButton)
        toggleMaximized();
    event->accept();
}

} // namespace skin
