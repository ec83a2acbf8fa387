#pragma once

#include <QObject>
#include <QVariantAnimation>

#include <functional>

namespace skin {

// Fades a widget's face between its normal and its hot look while the mouse enters, leaves or presses it.
// The widget is repainted through `apply`, which gets the hotness from 0 (normal) to 1 (hot or pressed).
class HoverBlend : public QObject
{
    Q_OBJECT
public:
    static constexpr int FadeMs = 150;

    HoverBlend(QWidget* widget, std::function<void(qreal)> apply);
    qreal hotness() const { return m_hotness; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fadeTo(qreal target);

    QWidget* m_widget;
    std::function<void(qreal)> m_apply;
    QVariantAnimation m_fade;
    qreal m_hotness = 0;
};

} // namespace skin
