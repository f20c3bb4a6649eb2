#include "kyhlr/HLRBoundingBox.h"

#include <cmath>

namespace KyHLR {

namespace {

HLRCodingFrame2D g_frame2D;
HLRCodingFrame3D g_frame3D;

template <class Frame, class Box, int N>
void setFrame(Frame& frame, Box const& box)
{
    frame.box = box;
    double e[N];
    bool positive = true;
    double smallest = 0.0;
    for (int i = 0; i < N; ++i) {
        e[i] = box.extent(i);
        positive = positive && e[i] > 0.0;
        smallest = i == 0 ? e[i] : std::min(smallest, e[i]);
    }
    // A flat frame codes every box to 0, so that all boxes overlap.
    frame.margin = positive ? 0.002 * smallest : 0.0;
    for (int i = 0; i < N; ++i) frame.scale[i] = positive ? (i == 2 ? 508.0 : 1020.0) / (e[i] + frame.margin) : 0.0;
}

// Truncation toward zero; values outside the frame are not guarded, but stay defined behaviour.
std::uint32_t field(double v)
{
    if (!(std::fabs(v) < 2147483647.0)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

template <class Frame, int N>
std::uint32_t code(Frame const& frame, double const* p, double push)
{
    double const* f = frame.box.min().data();
    std::uint32_t const x = field((p[0] + push - f[0]) * frame.scale[0]);
    std::uint32_t const y = field((p[1] + push - f[1]) * frame.scale[1]);
    std::uint32_t const z = N == 3 ? field((p[N - 1] + push - f[N - 1]) * frame.scale[N - 1]) : 0u;
    return ((x * 2048u + y) * 1024u) + z;
}

}  // namespace

void setFrame2D(HLRBox2D const& box)
{
    setFrame<HLRCodingFrame2D, HLRBox2D, 2>(g_frame2D, box);
}
void setFrame3D(HLRBox3D const& box)
{
    setFrame<HLRCodingFrame3D, HLRBox3D, 3>(g_frame3D, box);
}
HLRCodingFrame2D const& frame2D()
{
    return g_frame2D;
}
HLRCodingFrame3D const& frame3D()
{
    return g_frame3D;
}

HLRBoundingBox2D::HLRBoundingBox2D(HLRVector2D const& low, HLRVector2D const& high)
{
    m_minCode = code<HLRCodingFrame2D, 2>(g_frame2D, low.data(), 0.0);
    m_maxCode = code<HLRCodingFrame2D, 2>(g_frame2D, high.data(), g_frame2D.margin / 2.0);
}

void HLRBoundingBox2D::setFromBox(HLRBox2D const& box)
{
    *this = HLRBoundingBox2D(box.min(), box.max());
}

HLRBoundingBox3D::HLRBoundingBox3D(HLRVector3D const& low, HLRVector3D const& high)
{
    m_minCode = code<HLRCodingFrame3D, 3>(g_frame3D, low.data(), 0.0);
    m_maxCode = code<HLRCodingFrame3D, 3>(g_frame3D, high.data(), g_frame3D.margin / 2.0);
}

void HLRBoundingBox3D::setFromBox(HLRBox3D const& box)
{
    *this = HLRBoundingBox3D(box.min(), box.max());
}

}  // namespace KyHLR
