#include "SkinData.h"

#include <QFile>

#include <stdexcept>
#include <utility>

namespace skin {

SkinData::SkinData(const CompressedStoredSkin& stored)
{
    QFile sheet(stored.folder + stored.fileName);
    if (!sheet.open(QIODevice::ReadOnly))
        throw std::runtime_error("The stored skin cannot be read: " + sheet.fileName().toStdString());
    m_styleSheet = QString::fromUtf8(sheet.readAll());
    // The sheet names the skin's colours; their values are kept here only.
    const std::pair<const char*, QColor> colours[] = {
        {"@face-normal", faceNormal()},
        {"@face-hot", faceHot()},
        {"@frame-light", frameLight()},
        {"@frame-dark", frameDark()},
    };
    for (const auto& [name, colour] : colours)
        m_styleSheet.replace(QLatin1String(name), colour.name());
    if (!m_background.load(stored.folder + QStringLiteral("background.svg")))
        throw std::runtime_error("The skin's background picture cannot be read.");
}

QColor SkinData::face(qreal hotness) const
{
    const QColor from = faceNormal(), to = faceHot();
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * hotness,
                            from.greenF() + (to.greenF() - from.greenF()) * hotness,
                            from.blueF() + (to.blueF() - from.blueF()) * hotness);
}

} // namespace skin
