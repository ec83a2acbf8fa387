#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;

namespace skin {

class CaptionButton;
class SkinData;

// The skinned frame of a frameless window: a light-blue border, a caption strip with the window's title and
// the buttons for the window menu, minimising and closing; the caption moves the window, a double click on it
// maximises or restores the window, and the border's edges and corners size it. It fills the window and lies
// beneath its client area.
class SkinFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Border = 4;
    static constexpr int CaptionHeight = 24;

    SkinFrame(const SkinData& skin, QWidget* window);

    // The window's outer size for a client area of `client`.
    static QSize outerSize(QSize client) { return client + QSize(2 * Border, CaptionHeight + Border); }
    static QPoint clientOffset() { return {Border, CaptionHeight}; }

    QMenu* windowMenu() const { return m_menu; }
    // Opens the window menu below its caption button.
    void popupMenu();
    CaptionButton* minimizeButton() const { return m_minimizeButton; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inCaption(QPoint pos) const;
    Qt::Edges edgesAt(QPoint pos) const;
    void startMoving(QPoint pressed);
    // Maximised by the window manager, or by hand where there is none.
    bool maximized() const;
    void maximize();
    void restore();
    void toggleMaximized();
    void offerWindowStates();
    void paintCaption(QPainter& painter) const;
    void placeButtons();

    const SkinData& m_skin;
    QMenu* m_menu;
    QAction* m_minimizeAction;
    QAction* m_maximizeAction;
    QAction* m_restoreAction;
    QAction* m_closeAction;
    CaptionButton* m_menuButton;
    CaptionButton* m_minimizeButton;
    CaptionButton* m_closeButton;
    std::optional<QPoint> m_captionPress; // where the caption was pressed, until the mouse moves the window
    std::optional<QPoint> m_dragOffset;   // while the window follows the mouse by hand
    // While the window is sized by hand: the edges gripped, where the press was and the window's place then.
    struct Sizing
    {
        Qt::Edges edges;
        QPoint pressed;
        QRect start;
    };
    std::optional<Sizing> m_sizing;
    std::optional<QRect> m_normalGeometry; // while maximised by hand: the place to go back to
};

} // namespace skin
