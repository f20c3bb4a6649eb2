// The drag cursors of the core library, drawn here: 32 × 32, white strokes in a black rim, registered under their
// resource ids for the library's module.
#include <afxwin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "kyrender/CoreModule.h"

namespace Ky {

namespace {

constexpr int kSize = 32;

struct Pt {
    double x, y;
};

// Strokes are sets of pixels whose centres lie near a line, an arc or inside a triangle.
class CursorCanvas {
public:
    void Line(Pt a, Pt b, double halfWidth)
    {
        Each([&](Pt p) {
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= halfWidth;
        });
    }
    // An elliptic arc about c from angle a0 to a1 (degrees, counter-clockwise on the screen).
    void Arc(Pt c, double rx, double ry, double a0, double a1, double halfWidth)
    {
        const int steps = 64;
        for (int i = 0; i < steps; ++i)
            Line(At(c, rx, ry, a0 + (a1 - a0) * i / steps), At(c, rx, ry, a0 + (a1 - a0) * (i + 1) / steps), halfWidth);
    }
    // A filled arrow head with its tip at `tip`, pointing along (dx, dy).
    void Head(Pt tip, double dx, double dy, double length)
    {
        const double n = std::hypot(dx, dy);
        dx /= n;
        dy /= n;
        const Pt back{tip.x - dx * length, tip.y - dy * length};
        const Pt left{back.x - dy * length * 0.6, back.y + dx * length * 0.6};
        const Pt right{back.x + dy * length * 0.6, back.y - dx * length * 0.6};
        Each([&](Pt p) {
            const double d1 = Cross(tip, left, p), d2 = Cross(left, right, p), d3 = Cross(right, tip, p);
            return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        });
    }
    // The head at the end of an arc, along its tangent.
    void ArcHead(Pt c, double rx, double ry, double angle, bool forward, double length)
    {
        const double r = angle * std::numbers::pi / 180, s = forward ? 1 : -1;
        Head(At(c, rx, ry, angle), -std::sin(r) * rx * s, -std::cos(r) * ry * s, length);
    }
    void Dot(Pt c, double radius)
    {
        Each([&](Pt p) { return std::hypot(p.x - c.x, p.y - c.y) <= radius; });
    }

    // Ink is white; pixels next to ink are its black rim; the rest shows the screen.
    HCURSOR Create(int hotX, int hotY) const
    {
        constexpr int stride = kSize / 8;
        std::vector<std::uint8_t> andPlane(stride * kSize, 0xFF), xorPlane(stride * kSize, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool rim = false;
                for (int v = -1; v <= 1; ++v)
                    for (int u = -1; u <= 1; ++u) rim = rim || Ink(x + u, y + v);
                if (!rim) continue;
                const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
                andPlane[y * stride + x / 8] &= static_cast<std::uint8_t>(~bit);
                if (Ink(x, y)) xorPlane[y * stride + x / 8] |= bit;
            }
        return ::CreateCursor(GetKyrandelCoreInstanceHandle(), hotX, hotY, kSize, kSize, andPlane.data(),
                              xorPlane.data());
    }

private:
    static Pt At(Pt c, double rx, double ry, double degrees)
    {
        const double r = degrees * std::numbers::pi / 180;
        return {c.x + rx * std::cos(r), c.y - ry * std::sin(r)};
    }
    static double Cross(Pt a, Pt b, Pt p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
    bool Ink(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize && m_ink[y][x]; }
    template <class Inside>
    void Each(Inside inside)
    {
        // One pixel of margin keeps room for the rim.
        for (int y = 1; y < kSize - 1; ++y)
            for (int x = 1; x < kSize - 1; ++x)
                if (inside(Pt{x + 0.5, y + 0.5})) m_ink[y][x] = true;
    }

    std::array<std::array<bool, kSize>, kSize> m_ink{};
};

constexpr Pt kCentre{16, 16};
constexpr double kStroke = 0.9;

// Four arrows out of the centre.
HCURSOR Pan()
{
    CursorCanvas c;
    const Pt ends[] = {{16, 3}, {16, 29}, {3, 16}, {29, 16}};
    for (const Pt& e : ends) {
        c.Line(kCentre, e, kStroke);
        c.Head(e, e.x - kCentre.x, e.y - kCentre.y, 6);
    }
    return c.Create(16, 16);
}

// A magnifying glass; the hot spot is the middle of its lens.
HCURSOR Zoom()
{
    CursorCanvas c;
    c.Arc({12, 12}, 8, 8, 0, 360, 1.2);
    c.Line({18, 18}, {28, 28}, 2.2);
    c.Line({8, 12}, {16, 12}, kStroke);
    c.Line({12, 8}, {12, 16}, kStroke);
    return c.Create(12, 12);
}

// Two half circles turning the same way: free rotation.
HCURSOR Rotate()
{
    CursorCanvas c;
    c.Arc(kCentre, 11, 11, 15, 165, kStroke);
    c.ArcHead(kCentre, 11, 11, 165, true, 6);
    c.Arc(kCentre, 11, 11, 195, 345, kStroke);
    c.ArcHead(kCentre, 11, 11, 345, true, 6);
    c.Dot(kCentre, 1.5);
    return c.Create(16, 16);
}

// A turn about an axis of the screen: the axis through the centre and the turn seen edge-on as an ellipse.
HCURSOR Roll(bool aboutHorizontal)
{
    CursorCanvas c;
    const double rx = aboutHorizontal ? 5 : 12, ry = aboutHorizontal ? 12 : 5;
    if (aboutHorizontal)
        c.Line({3, 16}, {29, 16}, kStroke);
    else
        c.Line({16, 3}, {16, 29}, kStroke);
    c.Arc(kCentre, rx, ry, 30, 330, kStroke);
    c.ArcHead(kCentre, rx, ry, 330, true, 6);
    return c.Create(16, 16);
}

// A three-quarter turn about the centre point: the view axis.
HCURSOR RollZ()
{
    CursorCanvas c;
    c.Arc(kCentre, 10, 10, 60, 330, kStroke);
    c.ArcHead(kCentre, 10, 10, 330, true, 7);
    c.Dot(kCentre, 2.5);
    return c.Create(16, 16);
}

// The field of view: two rays from the eye and a double arrow between them.
HCURSOR ViewAngle()
{
    CursorCanvas c;
    const Pt eye{16, 28};
    c.Line(eye, {5, 5}, kStroke);
    c.Line(eye, {27, 5}, kStroke);
    c.Arc(eye, 17, 17, 60, 120, kStroke);
    c.ArcHead(eye, 17, 17, 60, false, 6);
    c.ArcHead(eye, 17, 17, 120, true, 6);
    return c.Create(16, 16);
}

}  // namespace

void RegisterViewCursors()
{
    static const bool registered = [] {
        const HINSTANCE core = GetKyrandelCoreInstanceHandle();
        const std::pair<UINT, HCURSOR> cursors[] = {{7001, Roll(true)},  {7002, Roll(false)}, {7003, RollZ()},
                                                    {7004, ViewAngle()}, {7020, Pan()},       {7021, Rotate()},
                                                    {7022, Zoom()}};
        for (const auto& [id, cursor] : cursors)
            if (cursor) KyRegisterCursor(core, id, cursor);
        return true;
    }();
    (void)registered;
}

}  // namespace Ky
