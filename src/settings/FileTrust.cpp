#include "FileTrust.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace settings {

#if defined(Q_OS_UNIX)
namespace {

bool ownedHere(const struct stat& status)
{
    return status.st_uid == 0 || status.st_uid == geteuid();
}

// Another account could change this file or folder, or (a folder) what its entries are.
bool othersCanChange(const struct stat& status)
{
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A folder with the sticky bit, such as /tmp, only lets them add and remove entries of their own.
    const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    return !ownedHere(status) || (othersWrite && !sticky);
}

bool statOf(const QString& path, struct stat& status)
{
    return lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A path with every link in it followed, the way the system follows them; where a link lies in a folder that another
// account can change (or is another's, in a sticky folder), that link instead, as the first thing others could
// change: they could point it elsewhere at any moment after it was looked at.
struct Walked
{
    QString path;
    QString changeable;
};

Walked followLinks(const QString& path)
{
    constexpr int MaxLinks = 40;
    QStringList left = QDir::cleanPath(QDir::current().absoluteFilePath(path)).split(u'/', Qt::SkipEmptyParts);
    QString resolved;
    for (int links = 0; !left.isEmpty();) {
        const QString name = left.takeFirst();
        if (name == QLatin1String(".."))
            resolved = resolved.left(qMax(0, resolved.lastIndexOf(u'/')));
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString at = resolved + u'/' + name;
        struct stat status
        {
        };
        if (!statOf(at, status) || !S_ISLNK(status.st_mode)) {
            resolved = at;
            continue;
        }
        struct stat folder
        {
        };
        if (!statOf(resolved.isEmpty() ? QStringLiteral("/") : resolved, folder) || othersCanChange(folder) ||
            !ownedHere(status) || ++links > MaxLinks)
            return {at, at};
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size = readlink(QFile::encodeName(at).constData(), link.data(), std::size_t(link.size()));
        if (size < 0)
            return {at, at};
        const QString written = QFile::decodeName(link.first(size));
        left = written.split(u'/', Qt::SkipEmptyParts) + left;
        if (written.startsWith(u'/'))
            resolved.clear();
    }
    return {resolved.isEmpty() ? QStringLiteral("/") : resolved, {}};
}

} // namespace
#endif

QString ChangeableByOthers(const QString& path, const QString& top)
{
#if defined(Q_OS_UNIX)
    const Walked walked = followLinks(path);
    if (!walked.changeable.isEmpty())
        return walked.changeable;
    // The file itself as opened, never a link put in its place since.
    const int file = open(QFile::encodeName(walked.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat status
    {
    };
    const bool looked = file >= 0 && fstat(file, &status) == 0;
    if (file >= 0)
        close(file);
    if (!looked || othersCanChange(status))
        return walked.path;
    const QString end = followLinks(top).path;
    for (QString at = QFileInfo(walked.path).path();; at = QFileInfo(at).path()) {
        if (!statOf(at, status) || othersCanChange(status))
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
