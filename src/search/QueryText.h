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
    int page = 1;    // which page of the service's list: the first unless more are loaded
};

// The keyword as one URL parameter value: UTF-8, every byte but A-Z a-z 0-9 - . _ ~ as %XX.
QByteArray EncodeKeyword(const QString& keyword);

// The parameters that follow the tool's fixed ones, e.g. "cid=0&start_credit=5heart&end_credit=...&pid=...";
// "&page_no=N" at the end for a page after the first, the first page's text unchanged.
QByteArray ComposeQueryText(const ShopQuery& query);

} // namespace search
