#pragma once

#include "ShopFixture.h"

#include <QByteArray>
#include <QList>
#include <QUrlQuery>

// The body the API test tool gives for one request: an HTML page with the JSON result between "^|^" markers.
QByteArray AnswerShopQuery(const QUrlQuery& query, const QList<FixtureShop>& shops);
