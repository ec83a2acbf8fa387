#pragma once

#include "search/CreditLevels.h"

#include <QIcon>
#include <QSize>

#include <array>
#include <memory>

class QSvgRenderer;

namespace window {

// The 20 credit badges, index 0-19: one to five red hearts, blue diamonds, blue crowns, golden crowns.
// Drawn from their symbols' SVGs at whatever size and pixel ratio they are shown, on a transparent ground.
class BadgeList
{
public:
    static constexpr QSize BadgeSize{88, 22};
    static constexpr int Count = int(search::CreditLevels.size());

    BadgeList();
    ~BadgeList();

    QIcon icon(int index) const;

private:
    std::array<std::shared_ptr<QSvgRenderer>, search::CreditKinds> m_symbols;
};

} // namespace window
