#pragma once

#include <QByteArray>
#include <QString>

namespace search {

struct ShopQuery
{
    QString keyword;
    bool mallOnly = false;
    int lowest = 0;  // index into CreditLevels, already ordered
    int highest = 0; // index into CreditLevels
};

// The keyword as one URL parameter value: UTF-8, every byte but A-Z a-z 0-9 - . _ ~ as %XX.
QByteArray EncodeKeyword(const QString& keyword);

// The parameters that follow the tool's fixed ones, e.g. "cid=0&start_credit=5heart&end_credit=...&pid=...".
QByteArray ComposeQueryText(const ShopQuery& query);

} // namespace search
