/*
 * Builds the JSON objects that carry notices to the results page; each starts from one helper that
 * sets the kind, then gains its own fields.
 */
#include "PageNotices.h"

namespace bridge {
namespace {

QJsonObject kind(const QString& word)
{
    return {{QStringLiteral("kind"), word}};
}

} // namespace

QJsonObject NoticeStatus(const QString& text)
{
    QJsonObject status = kind(QStringLiteral("notice"));
    status.insert(QStringLiteral("text"), text);
    return status;
}

QJsonObject MessageStatus(const QString& text)
{
    QJsonObject status = kind(QStringLiteral("message"));
    status.insert(QStringLiteral("text"), text);
    return status;
}

QJsonObject ExportedStatus(const QString& path)
{
    QJsonObject status = kind(QStringLiteral("exported"));
    status.insert(QStringLiteral("ok"), true);
    status.insert(QStringLiteral("path"), path);
    return status;
}

// Shares its kind with the successful save, so the page has to read ok to know whether path or
// reason is present.
QJsonObject NotExportedStatus(const QString& reason)
{
    QJsonObject status = kind(QStringLiteral("exported"));
    status.insert(QStringLiteral("ok"), false);
    status.insert(QStringLiteral("reason"), reason);
    return status;
}

} // namespace bridge
