/*
 * Loads the skin's style sheet and background picture, and answers for its colours from one table
 * compiled into the program. The constructor replaces the colour names in the sheet with values
 * from that table, so the sheet and the hand-painted controls share the same colours. Loading
 * either succeeds whole or throws.
 */
#include "SkinData.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include <stdexcept>

namespace skin {
namespace {

// One colour with its place in the enum, its name in the style sheet and its value as 0xAARRGGBB.
struct NamedShade
{
    SkinData::Shade shade;
    const char* name;
    QRgb value;
};

using Shade = SkinData::Shade;
// Pale blue frame, blue faces that turn green when hot or pressed.
constexpr NamedShade Shades[] = {
    {Shade::FrameLight, "frame-light", 0xffb9dbfb},
    {Shade::FrameDark, "frame-dark", 0xff5f9bdc},
    {Shade::FaceNormal, "face-normal", 0xff3b78c4},
    {Shade::FaceHot, "face-hot", 0xff2e9a3c},
    {Shade::DropLight, "drop-light", 0xff8cc0f5},
    {Shade::DropDark, "drop-dark", 0xff2f6fc4},
    {Shade::HotLight, "hot-light", 0xff9be39f},
    {Shade::HotPale, "hot-pale", 0xffe9fbe9},
    {Shade::Selection, "selection", 0xffcfe6cf},
    {Shade::Edge, "edge", 0xff2a5d9f},
    {Shade::EdgeHot, "edge-hot", 0xff247a2f},
    {Shade::EdgeFocus, "edge-focus", 0xff1b3f6e},
    {Shade::ColdLight, "cold-light", 0xffe8f3ff},
    {Shade::Cold, "cold", 0xffa9cdf5},
    {Shade::Dialog, "dialog", 0xffeef6ff},
    {Shade::ButtonLight, "button-light", 0xffffffff},
    {Shade::Button, "button", 0xffcfe4fb},
    {Shade::DisabledText, "disabled-text", 0xff8a9bb0},
    {Shade::DisabledEdge, "disabled-edge", 0xff9fb6d3},
    {Shade::Disabled, "disabled", 0xffe3ebf5},
    {Shade::Problem, "problem", 0xffb3261e},
    {Shade::Title, "title", 0xff0d2f5e},
    {Shade::TitleShadow, "title-shadow", 0xc8ffffff},
};

// Checked while compiling, because shade() uses the enum value as an index: two rows swapped would
// give wrong colours without any other sign.
constexpr bool inShadeOrder()
{
    for (std::size_t i = 0; i < std::size(Shades); ++i)
        if (Shades[i].shade != Shade(i))
            return false;
    return true;
}
static_assert(inShadeOrder(), "a shade is found by its place in the table");

// The sheet with every "@name" replaced by its colour; a name the skin does not have means a broken skin.
QString withShades(const QString& sheet)
{
    // The match takes the whole run of small letters and hyphens, so "@edge-hot" is never read as
    // "@edge" with a rest.
    static const QRegularExpression named(QStringLiteral("@([a-z-]+)"));
    QString filled;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : named.globalMatch(sheet)) {
        const auto* found = std::find_if(std::begin(Shades), std::end(Shades), [&](const NamedShade& shade) {
            return match.capturedView(1) == QLatin1String(shade.name);
        });
        if (found == std::end(Shades))
            throw std::runtime_error("The skin names a colour it does not have: " + match.captured().toStdString());
        // Copies the text since the last name, then the colour. For "color:@edge;" the match spans
        // 6 to 11: "color:" is copied, "#ff2a5d9f" follows, and ";" is left for the end.
        filled += QStringView(sheet).sliced(from, match.capturedStart() - from);
        // The form with alpha is needed for shades that are not opaque, such as title-shadow,
        // which becomes "#c8ffffff".
        filled += QColor::fromRgba(found->value).name(QColor::HexArgb);
        from = match.capturedEnd();
    }
    return filled.append(QStringView(sheet).sliced(from));
}

} // namespace

QColor SkinData::shade(Shade shade)
{
    return QColor::fromRgba(Shades[std::size_t(shade)].value);
}

// The folder and file name are simply joined, so the folder has to end with a slash. A QPixmap
// needs the GUI application to exist, so the skin can be loaded only after it.
SkinData::SkinData(const CompressedStoredSkin& stored)
{
    QFile sheet(stored.folder + stored.fileName);
    if (!sheet.open(QIODevice::ReadOnly))
        throw std::runtime_error("The stored skin cannot be read: " + sheet.fileName().toStdString());
    m_styleSheet = withShades(QString::fromUtf8(sheet.readAll()));
    if (!m_background.load(stored.folder + QStringLiteral("background.svg")))
        throw std::runtime_error("The skin's background picture cannot be read.");
}

// Blends each channel in a straight line; hotness is expected from 0 to 1. Halfway, green lies
// between 120 and 154 at 137, and blue between 196 and 60 at 128. The result is opaque.
QColor SkinData::face(qreal hotness) const
{
    const QColor from = faceNormal(), to = faceHot();
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * hotness,
                            from.greenF() + (to.greenF() - from.greenF()) * hotness,
                            from.blueF() + (to.blueF() - from.blueF()) * hotness);
}

} // namespace skin
