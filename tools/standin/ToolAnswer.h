#pragma once

#include "ShopFixture.h"

#include <QByteArray>
#include <QList>
#include <QUrlQuery>

// The body the API test tool gives for one request: an HTML page with the JSON result between "^|^" markers. The
// shops found are listed `pageSize` a page, the page that page_no names (the first without it); total_results
// counts them all.
QByteArray AnswerShopQuery(const QUrlQuery& query, const QList<FixtureShop>& shops, int pageSize);
// The tool's answer when the application has made too many calls: the service's error 7.
QByteArray AnswerCallLimited();
