/*
 * Builds credit badges as icons that draw themselves. BadgeList loads one SVG renderer per kind of
 * symbol when it is constructed; icon() then picks the renderer and the number of symbols for an
 * index and hands both to an icon engine. The engine keeps no picture, so a badge is rendered
 * afresh for the size asked for. The renderers are shared between the list and its icons, so an
 * icon stays drawable after the list is gone.
 */
#include "BadgeList.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <stdexcept>

namespace window {
namespace {

using search::SymbolsPerKind;
constexpr qreal SymbolSide = 16; // at the badge's own size of 88 x 22
constexpr qreal SymbolGap = 1;

class BadgeIconEngine : public QIconEngine
{
public:
    BadgeIconEngine(std::shared_ptr<QSvgRenderer> symbol, int count)
        : m_symbol(std::move(symbol))
        , m_count(count)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The symbols keep their size relative to the badge and stand side by side, centred.
        const qreal scale = std::min(rect.width() / qreal(BadgeList::BadgeSize.width()),
                                     rect.height() / qreal(BadgeList::BadgeSize.height()));
        // The smaller of the two ratios is used, so the row fits a rectangle of another shape too.
        const qreal side = SymbolSide * scale;
        const qreal gap = SymbolGap * scale;
        // Five symbols at the badge's own size take 5 * 16 + 4 * 1 = 84 of its 88 units, which
        // leaves 2 on each side.
        const qreal rowWidth = m_count * side + (m_count - 1) * gap;
        QPointF at(rect.x() + (rect.width() - rowWidth) / 2, rect.y() + (rect.height() - side) / 2);
        for (int i = 0; i < m_count; ++i) {
            m_symbol->render(painter, QRectF(at, QSizeF(side, side)));
            at.rx() += side + gap;
        }
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already; the pixmap is drawn at that size and marked with the scale.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A new pixmap's contents are undefined, so it is cleared before the symbols are drawn.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, pixmap.rect(), mode, state);
        }
        // Set only after painting: a ratio set earlier would make the painter use logical
        // coordinates while rect() still counts device pixels.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The badge's shape is kept: a room of 88 x 18 gives 72 x 18.
        return BadgeList::BadgeSize.scaled(size, Qt::KeepAspectRatio);
    }

    QIconEngine* clone() const override { return new BadgeIconEngine(m_symbol, m_count); }

private:
    std::shared_ptr<QSvgRenderer> m_symbol;
    int m_count;
};

} // namespace

BadgeList::BadgeList()
{
    const char* files[] = {":/badges/heart.svg", ":/badges/diamond.svg", ":/badges/crown-blue.svg",
                           ":/badges/crown-gold.svg"};
    // The files stand in the order of the levels, since icon() finds a kind by its place here. An
    // unreadable picture ends construction.
    for (std::size_t kind = 0; kind < m_symbols.size(); ++kind) {
        m_symbols[kind] = std::make_shared<QSvgRenderer>(QString::fromLatin1(files[kind]));
        if (!m_symbols[kind]->isValid())
            throw std::runtime_error(std::string("A badge picture cannot be read: ") + files[kind]);
    }
}

BadgeList::~BadgeList() = default;

QIcon BadgeList::icon(int index) const
{
    // With five symbols to a kind, index 7 gives kind 1 and 7 % 5 + 1 = 3 symbols: three diamonds.
    // The QIcon owns the engine.
    return QIcon(new BadgeIconEngine(m_symbols.at(std::size_t(index / SymbolsPerKind)), index % SymbolsPerKind + 1));
}

} // namespace window
