#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Writes a Windows icon file: each image as a 32-bit bitmap with alpha and a one-bit mask (none as PNG).
bool WriteIcoFile(const QString& path, const QList<QImage>& images);
