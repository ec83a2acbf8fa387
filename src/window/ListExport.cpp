#include "ListExport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace window {

QString SuggestedCsvName(const QString& keyword, QDate day)
{
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|\x00-\x1F\x7F])"));
    const QString prefix = QStringLiteral("淘宝店铺-");
    const QString suffix = QStringLiteral("-%1.csv").arg(day.toString(Qt::ISODate));
    QString name = keyword.isEmpty() ? QStringLiteral("全部") : QString(keyword).replace(unfit, QStringLiteral("_"));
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

QString FileNameProblem(const QString& name)
{
    if (name.contains(u'"'))
        return QStringLiteral("文件名 %1 中不能有英文双引号").arg(name);
    return {};
}

QString FolderProblem(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法建立文件夹 %1").arg(shown);
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("没有写入文件夹 %1 的权限").arg(shown);
    return {};
}

QString ExportFailureWords(const QWebEngineDownloadRequest& download)
{
    using Reason = QWebEngineDownloadRequest::DownloadInterruptReason;
    switch (download.interruptReason()) {
    case Reason::FileAccessDenied:
        return QStringLiteral("没有写入该文件夹的权限");
    case Reason::FileNoSpace:
        return QStringLiteral("磁盘空间不足");
    case Reason::FileNameTooLong:
        return QStringLiteral("文件名太长");
    case Reason::FileTooLarge:
        return QStringLiteral("文件太大");
    case Reason::FileFailed:
    case Reason::FileTransientError:
    case Reason::UserCanceled:
    case Reason::NoReason:
        return QStringLiteral("无法写入文件 %1").arg(download.downloadFileName());
    default:
        return download.interruptReasonString();
    }
}

} // namespace window
