/*
 * Covers the steps of saving a list as a CSV file: a suggested name, the ending of the chosen
 * path, a check of the folder and the writing itself. The functions share no state. The last two
 * report failure as a sentence to show, and an empty string means success.
 */
#include "ListExport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace window {

QString SuggestedCsvName(const QString& keyword, QDate day)
{
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|\x00-\x1F\x7F])"));
    const QString prefix = QStringLiteral("淘宝店铺-");
    const QString suffix = QStringLiteral("-%1.csv").arg(day.toString(Qt::ISODate));
    QString name = keyword.isEmpty() ? QStringLiteral("全部") : QString(keyword).replace(unfit, QStringLiteral("_"));
    // The limit counts bytes, not characters: the prefix takes 13 and the suffix 15 with a
    // ten-character date, so 72 remain, room for 24 Chinese characters of three bytes each.
    const qsizetype room = MaxFileNameBytes - (prefix + suffix).toUtf8().size();
    while (name.toUtf8().size() > room) {
        // A character outside the BMP goes whole, never half of its pair.
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    }
    return prefix + name + suffix;
}

QString CsvPath(const QString& chosen)
{
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".csv");
}

QString FolderProblem(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法建立文件夹 %1").arg(shown);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("没有写入文件夹 %1 的权限").arg(shown);
    return {};
}

QString SaveCsv(const QString& path, const QString& csv)
{
    QSaveFile file(path);
    // The file at the path is replaced only by commit(); if an earlier step fails, the object
    // discards its temporary file when it goes out of scope.
    if (file.open(QIODevice::WriteOnly) && file.write(csv.toUtf8()) >= 0 && file.commit())
        return {};
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有写入文件 %1 的权限").arg(QDir::toNativeSeparators(path));
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间不足");
    default:
        return QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
    }
}

} // namespace window
