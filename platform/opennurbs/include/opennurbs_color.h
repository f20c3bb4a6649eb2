#pragma once
// 32-bit colour: bytes R, G, B, A in memory order (value R | G<<8 | B<<16 | A<<24 on little-endian hosts).
// Alpha is transparency: 0 is opaque, 255 fully transparent.
#include "opennurbs_defines.h"

class ON_Color {
public:
    constexpr ON_Color() = default;
    constexpr ON_Color(unsigned int colorref) : m_color(colorref) {}
    constexpr ON_Color(int red, int green, int blue) : ON_Color(red, green, blue, 0) {}
    constexpr ON_Color(int red, int green, int blue, int alpha)
        : m_color(Byte(red) | Byte(green) << 8 | Byte(blue) << 16 | Byte(alpha) << 24)
    {
    }

    static const ON_Color UnsetColor;
    static const ON_Color Black;
    static const ON_Color White;
    static const ON_Color SaturatedRed;
    static const ON_Color SaturatedGreen;
    static const ON_Color SaturatedBlue;
    static const ON_Color SaturatedYellow;
    static const ON_Color SaturatedCyan;
    static const ON_Color SaturatedMagenta;
    static const ON_Color SaturatedGold;
    static const ON_Color Gray105;
    static const ON_Color Gray126;
    static const ON_Color Gray160;
    static const ON_Color Gray230;
    static const ON_Color Gray250;

    operator unsigned int() const { return m_color; }
    // Packed value without the alpha byte (a Windows COLORREF).
    unsigned int WindowsRGB() const { return m_color & 0x00FFFFFFu; }
    int Compare(const ON_Color& b) const;
    bool IsUnset() const { return m_color == ON_UNSET_COLOR; }
    bool IsSet() const { return !IsUnset(); }

    int Red() const { return int(m_color & 0xFF); }
    int Green() const { return int((m_color >> 8) & 0xFF); }
    int Blue() const { return int((m_color >> 16) & 0xFF); }
    int Alpha() const { return int((m_color >> 24) & 0xFF); }
    double FractionRed() const;
    double FractionGreen() const;
    double FractionBlue() const;
    double FractionAlpha() const;

    // Hue in radians [0, 2pi), saturation and value in [0,1].
    double Hue() const;
    double Saturation() const;
    double Value() const;

    void SetRGB(int red, int green, int blue);
    void SetRGBA(int red, int green, int blue, int alpha);
    void SetAlpha(int alpha);
    void SetFractionalRGB(double red, double green, double blue);
    void SetFractionalRGBA(double red, double green, double blue, double alpha);
    void SetFractionalAlpha(double alpha);
    void SetHSV(double h, double s, double v);

private:
    static constexpr unsigned int Byte(int c) { return c < 0 ? 0u : (c > 255 ? 255u : unsigned(c)); }
    unsigned int m_color = 0;
};
