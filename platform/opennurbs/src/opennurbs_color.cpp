/*
 * Converts a packed 32-bit colour to and from bytes, fractions in 0..1 and hue, saturation and
 * value, with hue in radians. The fractional and HSV setters funnel into SetRGBA, so rounding
 * happens in one place, and those that take no alpha reset it to 0. The alpha setters replace the
 * top byte and keep the other 24 bits.
 */
#include "opennurbs_color.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr double kByteFraction = 0.003921568627450980392156862745;  // 1/255

// Scaled to 0..255 and rounded half up, as the fractional RGBA setter does.
int RoundedByte(double f)
{
    // Clamping first keeps the result in 0..255. For example 0.5 scales to 127.5 and becomes 128.
    const double x = std::clamp(f, 0.0, 1.0) * 255.0;
    int n = int(x);
    if (x - n >= 0.5) ++n;
    return n;
}
}  // namespace

const ON_Color ON_Color::UnsetColor(ON_UNSET_COLOR);
const ON_Color ON_Color::Black(0, 0, 0);
const ON_Color ON_Color::White(255, 255, 255);
const ON_Color ON_Color::SaturatedRed(255, 0, 0);
const ON_Color ON_Color::SaturatedGreen(0, 255, 0);
const ON_Color ON_Color::SaturatedBlue(0, 0, 255);
const ON_Color ON_Color::SaturatedYellow(255, 255, 0);
const ON_Color ON_Color::SaturatedCyan(0, 255, 255);
const ON_Color ON_Color::SaturatedMagenta(255, 0, 255);
const ON_Color ON_Color::SaturatedGold(255, 191, 0);
const ON_Color ON_Color::Gray105(105, 105, 105);
const ON_Color ON_Color::Gray126(126, 126, 126);
const ON_Color ON_Color::Gray160(160, 160, 160);
const ON_Color ON_Color::Gray230(230, 230, 230);
const ON_Color ON_Color::Gray250(250, 250, 250);

// Zero means that all four bytes match, alpha included. The sign is not an unsigned ordering:
// packed 0xFFFFFFFF against 0 gives -1.
int ON_Color::Compare(const ON_Color& b) const
{
    // Wrap-around difference of the packed values, like openNURBS.
    return int(std::int32_t(m_color - b.m_color));
}

double ON_Color::FractionRed() const
{
    return Red() * kByteFraction;
}
double ON_Color::FractionGreen() const
{
    return Green() * kByteFraction;
}
double ON_Color::FractionBlue() const
{
    return Blue() * kByteFraction;
}
double ON_Color::FractionAlpha() const
{
    return Alpha() * kByteFraction;
}

double ON_Color::Hue() const
{
    const int r = Red(), g = Green(), b = Blue();
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Greys have no hue; returning here also avoids dividing by zero below.
    if (mx == mn) return 0.0;
    const double d = 1.0 / (mx - mn);
    double h;
    // Each branch measures the offset from its primary in sixths of a turn. Yellow (255,255,0)
    // ties and takes the red branch, giving 1, or pi/3; a negative red offset moves up by 6 so
    // that the hue is not negative.
    if (r == mx) {
        h = (g - b) * d;
        if (h < 0.0) h += 6.0;
    } else if (g == mx) {
        h = 2.0 + (b - r) * d;
    } else {
        h = 4.0 + (r - g) * d;
    }
    return h * ON_PI / 3.0;
}
double ON_Color::Saturation() const
{
    const int mx = std::max({Red(), Green(), Blue()}), mn = std::min({Red(), Green(), Blue()});
    return mx > 0 ? double(mx - mn) / mx : 0.0;
}
double ON_Color::Value() const
{
    return std::max({Red(), Green(), Blue()}) / 255.0;
}

void ON_Color::SetRGB(int r, int g, int b)
{
    SetRGBA(r, g, b, 0);
}
void ON_Color::SetRGBA(int r, int g, int b, int a)
{
    *this = ON_Color(r, g, b, a);
}
void ON_Color::SetAlpha(int a)
{
    m_color = (m_color & 0x00FFFFFFu) | Byte(a) << 24;
}
void ON_Color::SetFractionalRGB(double r, double g, double b)
{
    SetFractionalRGBA(r, g, b, 0.0);
}
void ON_Color::SetFractionalRGBA(double r, double g, double b, double a)
{
    SetRGBA(RoundedByte(r), RoundedByte(g), RoundedByte(b), RoundedByte(a));
}
// An alpha of 0.5 becomes 127 here but 128 through SetFractionalRGBA.
void ON_Color::SetFractionalAlpha(double a)
{
    // Truncates, unlike SetFractionalRGBA.
    SetAlpha(int(std::clamp(a, 0.0, 1.0) * 255.0));
}

void ON_Color::SetHSV(double h, double s, double v)
{
    const auto in_range = [](double x) { return x > ON_UNSET_FLOAT && x < ON_UNSET_POSITIVE_FLOAT; };
    // NaN fails both comparisons, so it yields the unset colour just as unset values do.
    if (!in_range(h) || !in_range(s) || !in_range(v)) {
        m_color = ON_UNSET_COLOR;
        return;
    }
    v = std::clamp(v, 0.0, 1.0);
    double r, g, b;
    // Saturation this low, negative included, is treated as grey and the hue is ignored.
    if (s <= 1.0 / 256.0) {
        r = g = b = v;
    } else {
        s = std::min(s, 1.0);
        double hh = h * 3.0 / ON_PI;
        int i = int(std::floor(hh));
        if (i < 0 || i > 5) {
            hh = std::fmod(hh, 6.0);
            if (hh < 0.0) hh += 6.0;
            i = int(std::floor(hh));
        }
        // i is the sector and f the position in it. For hh = 1.25 with s = v = 1, i = 1, f = 0.25
        // and q = 0.75, giving bytes (191, 255, 0).
        const double f = hh - i;
        const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
        switch (i) {
            case 0:
                r = v, g = t, b = p;
                break;
            case 1:
                r = q, g = v, b = p;
                break;
            case 2:
                r = p, g = v, b = t;
                break;
            case 3:
                r = p, g = q, b = v;
                break;
            case 4:
                r = t, g = p, b = v;
                break;
            default:
                r = v, g = p, b = q;
                break;
        }
    }
    SetFractionalRGB(r, g, b);
}
