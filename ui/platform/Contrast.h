#pragma once

// How far apart two colours read, as WCAG 2 measures it, and the nearest colour that reads apart
// enough from a background. Header only: the records chart's module needs it too, and it links
// nothing of the program.

#include <QColor>

#include <algorithm>
#include <array>
#include <cstddef>

// The contrast that text needs to be read by a pupil or a teacher with low vision: 4.5:1, and 3:1
// for large text (18 pt, that is 24 px, and more; or 14 pt bold).
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
// Text in a list: it must keep 4.5:1 under the translucent frame that Qt's Fusion style lays over
// the cell with the keyboard's focus, which takes up to a seventh of the contrast away.
inline constexpr double kListTextContrast = 5.5;
// Lines and marks that carry meaning, such as a chart's series, need 3:1 against what they lie on.
inline constexpr double kGraphicsContrast = 3.0;

namespace ContrastTable {
// x to the fifth root, for x from 0 to 1, by Newton's method.
constexpr double FifthRoot(double x)
{
    double root = 1.0;
    for (int i = 0; i < 64 && x > 0; ++i)
        root -= (root * root * root * root * root - x) / (5 * root * root * root * root);
    return root;
}
// WCAG's linear value of an sRGB channel of 0 to 255: ((c + 0.055) / 1.055) to the power 2.4, which
// is the square times the fifth root of the square.
constexpr double Linear(int channel)
{
    const double c = channel / 255.0;
    if (c <= 0.03928)
        return c / 12.92;
    const double square = ((c + 0.055) / 1.055) * ((c + 0.055) / 1.055);
    return square * FifthRoot(square);
}
// Worked out while compiling, for the 8-bit channels that are painted: the selection's colour is
// checked before the first window shows, and a call of pow() there would map a fifth of a MiB of the
// maths library that nothing else of a pupil's window uses.
inline constexpr auto kLinear = [] {
    std::array<double, 256> linear {};
    for (int channel = 0; channel < 256; ++channel)
        linear[static_cast<std::size_t>(channel)] = Linear(channel);
    return linear;
}();
}

inline double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    const auto linear = [](int channel) { return ContrastTable::kLinear[static_cast<std::size_t>(channel)]; };
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

// From 1 (the same luminance) to 21 (black and white), whichever of the two is the lighter.
inline double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A background that white reads better on than black: the lighter side is where text must go.
inline bool IsDark(const QColor& background)
{
    return ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
}

// `colour` itself where it keeps `ratio` against `background`. Otherwise the colour of the same
// hue and saturation, nearest in lightness, that does: lighter on a dark background, darker on a
// light one. White or black where no lightness is enough.
inline QColor KeepContrast(const QColor& colour, const QColor& background, double ratio)
{
    if (ContrastRatio(colour, background) >= ratio)
        return colour;
    const QColor hsl = colour.toHsl();
    const int step = IsDark(background) ? 1 : -1;
    for (int lightness = hsl.lightness() + step; lightness >= 0 && lightness <= 255; lightness += step) {
        const QColor nearer = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness, hsl.alpha()).toRgb();
        if (ContrastRatio(nearer, background) >= ratio)
            return nearer;
    }
    return step > 0 ? QColor(Qt::white) : QColor(Qt::black);
}
