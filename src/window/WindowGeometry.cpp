#include "WindowGeometry.h"

#include "settings/SettingsFile.h"

#include <QWidget>

namespace window {
namespace {

const QString GeometryName = QStringLiteral("Window/Geometry");

} // namespace

// Qt brings a place that lies off every screen back onto one.
bool RestoreWindowGeometry(QWidget& window)
{
    const QVariant kept = settings::ReadUserSetting(GeometryName);
    return kept.typeId() == QMetaType::QByteArray && window.restoreGeometry(kept.toByteArray());
}

void SaveWindowGeometry(const QWidget& window)
{
    settings::WriteUserSettings({{GeometryName, window.saveGeometry()}});
}

} // namespace window
