#include "WindowGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace window {
namespace {

const QString GeometryName = QStringLiteral("Window/Geometry");

} // namespace

QString WindowStateFile()
{
    // Qt 6.4 names no state folder of its own.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString folder = state.startsWith(u'/') ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/quendrix/window.ini");
}

// Qt brings a place that lies off every screen back onto one.
bool RestoreWindowGeometry(QWidget& window)
{
    const QVariant kept = QSettings(WindowStateFile(), QSettings::IniFormat).value(GeometryName);
    return kept.typeId() == QMetaType::QByteArray && window.restoreGeometry(kept.toByteArray());
}

void SaveWindowGeometry(const QWidget& window)
{
    const QString file = WindowStateFile();
    QDir().mkpath(QFileInfo(file).path());
    QSettings(file, QSettings::IniFormat).setValue(GeometryName, window.saveGeometry());
}

} // namespace window
