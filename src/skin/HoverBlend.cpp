/*
 * Turns a widget's mouse events into a hotness that runs smoothly between 0 and 1. The events are
 * only watched, and still reach the widget.
 */
#include "HoverBlend.h"

#include <QEvent>
#include <QWidget>

namespace skin {

HoverBlend::HoverBlend(QWidget* widget, std::function<void(qreal)> apply)
    : QObject(widget)
    , m_widget(widget)
    , m_apply(std::move(apply))
{
    m_fade.setDuration(FadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hotness = value.toReal();
        m_apply(m_hotness);
    });
    widget->installEventFilter(this);
    // The callback runs here before the constructor has returned, so it must not use the caller's
    // pointer to this object.
    m_apply(0);
}

bool HoverBlend::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonPress:
            fadeTo(1);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            fadeTo(0);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverBlend::fadeTo(qreal target)
{
    // qFuzzyCompare is no use against zero, so both sides are raised by 1.
    if (qFuzzyCompare(m_hotness + 1, target + 1) && m_fade.state() != QAbstractAnimation::Running)
        return;
    m_fade.stop();
    // Starting from the present hotness lets a fade turn round halfway without a jump.
    m_fade.setStartValue(m_hotness);
    m_fade.setEndValue(target);
    m_fade.start();
}

} // namespace skin
