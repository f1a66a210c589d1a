#pragma once
// Colours travel through files, settings and the controls' setters as
// 0x00BBGGRR integers (red in the low byte); Qt wants 0xAARRGGBB.
#include <QColor>
#include <QRgb>

#include <cstdint>

namespace holter {

constexpr QRgb rgbFromTColor(std::uint32_t c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr std::uint32_t tColorFromRgb(QRgb rgb)
{
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

inline QColor fromTColor(std::uint32_t c) { return QColor::fromRgb(rgbFromTColor(c)); }

constexpr std::uint32_t tColor(int r, int g, int b)
{
    return std::uint32_t(r & 0xFF) | (std::uint32_t(g & 0xFF) << 8) | (std::uint32_t(b & 0xFF) << 16);
}
constexpr int tColorRed(std::uint32_t c) { return int(c & 0xFFu); }
constexpr int tColorGreen(std::uint32_t c) { return int((c >> 8) & 0xFFu); }
constexpr int tColorBlue(std::uint32_t c) { return int((c >> 16) & 0xFFu); }

} // namespace holter
