#include "FileTrust.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace settings {

QString ChangeableByOthers(const QString& path, const QString& top)
{
#if defined(Q_OS_UNIX)
    // Through links to what they name: a link's own mode lets everybody write, and says nothing.
    const QString end = QFileInfo(top).canonicalFilePath();
    const QString start = QFileInfo(path).canonicalFilePath();
    if (start.isEmpty())
        return path;
    for (QString at = start;; at = QFileInfo(at).path()) {
        struct stat status
        {
        };
        if (lstat(QFile::encodeName(at).constData(), &status) != 0)
            return at;
        const bool owned = status.st_uid == 0 || status.st_uid == geteuid();
        const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
        if (!owned || (othersWrite && !sticky))
            return at;
        if (at == end || at == QLatin1String("/"))
            return {};
    }
#else
    Q_UNUSED(path);
    Q_UNUSED(top);
    return {};
#endif
}

} // namespace settings
