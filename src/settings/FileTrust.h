#pragma once

#include <QString>

namespace settings {

// The first of `path` and the folders above it, links resolved, up to and with `top` (or to the root, for a path
// outside it), that another account could change (`path` itself when it cannot be opened): one that
// belongs to neither root nor this account, or that others may write to (a folder with the sticky bit, such as
// /tmp, only lets them add entries of their own, which the walk up meets first). A link anywhere on the way that
// lies in such a folder, or is another account's, is named instead: it could point elsewhere the moment after it
// was followed. The file itself is judged as opened, never through a link put in its place. Empty when nothing
// could be changed; always empty on Windows, where the user's profile keeps other accounts out.
QString ChangeableByOthers(const QString& path, const QString& top);

} // namespace settings
