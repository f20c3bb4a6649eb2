/*
 * Maps numbers to colours in one of two forms: a gradation with one value per colour, blended
 * between neighbours, or steps with one colour more than values, each colour filling a band. Set
 * and the Initialize methods fill the two lists, from which lookups, tables and images are
 * derived. Blending runs on hue, saturation, value and alpha. Lists that do not fit together are
 * refused with an exception.
 */
#include "kyui/ColorMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "afxwin.h"
#include "atlimage.h"
#include "kyrender/WindowsHelpers.h"

namespace KyUI {

namespace {

[[noreturn]] void ThrowInvalidMap()
{
    throw std::runtime_error("invalid color map");
}

}  // namespace

// The checks come before the members are touched, so a refused call leaves the map as it was.
// Values may repeat but not decrease, since lookups search them by bisection.
void ColorMap::Set(const std::vector<double>& values, const std::vector<ON_Color>& colors)
{
    if (colors.size() < 2) ThrowInvalidMap();
    if (values.size() != colors.size() && values.size() + 1 != colors.size()) ThrowInvalidMap();
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1]) ThrowInvalidMap();
    m_values = values;
    m_colors = colors;
    OnUpdateColorTable();
}

void ColorMap::Get(std::vector<double>& values, std::vector<ON_Color>& colors) const
{
    values = m_values;
    colors = m_colors;
}

void ColorMap::InitializeGradation(double min, double max, const ON_Color& minColor, const ON_Color& maxColor)
{
    Set({min, max}, {minColor, maxColor});
}

// The values end exactly at max, with a shorter last step where needed: 0 to 10 by 4 gives 0, 4,
// 8, 10 and five colours. Without a step they are min and max, or a single value when both are
// equal.
void ColorMap::InitializeStep(double min, double max, const ON_Color& minColor, const ON_Color& maxColor, double step)
{
    if (min > max) ThrowInvalidMap();
    // Negative and NaN steps are taken as no step at all.
    if (!(step > 0)) step = 0;
    size_t n = 1;
    if (step != 0) {
        const double count = std::ceil((max - min) / step) + 1;
        // Tested as a double, before the conversion to size_t, so that an infinite or NaN count is
        // refused too.
        if (!(count <= double(MaxStepValues))) ThrowInvalidMap();
        n = size_t(count);
    }
    std::vector<double> values(n);
    values[0] = min;
    // Clamped so that rounding of the running sum never puts a value past max.
    for (size_t i = 1; i < n; ++i) values[i] = std::min(values[i - 1] + step, max);
    if (n == 1 && min != max)
        values.push_back(max);
    else
        values.back() = max;
    m_colors = CreateColorTable(minColor, maxColor, int(values.size() + 1));
    m_values = std::move(values);
    OnUpdateColorTable();
}

// The first value not below x: with 0, 4, 8, an x of 4 gives 1 and an x of 9 gives 3, one past the
// end.
size_t ColorMap::GetColorIndex(double x) const
{
    return size_t(std::lower_bound(m_values.begin(), m_values.end(), x) - m_values.begin());
}

void ColorMap::CheckUsable() const
{
    if (m_colors.size() < 2) ThrowInvalidMap();
}

// `hsva` may hold the colours already converted; null converts the two neighbours on the spot. In
// a gradation from 0 to 10, x = 2.5 gives k = 1 and t = 0.25, and an x outside takes the nearer
// end colour.
ON_Color ColorMap::GetColorImpl(double x, const std::vector<std::array<double, 4>>* hsva) const
{
    CheckUsable();
    const size_t k = GetColorIndex(x);
    if (IsStep()) return m_colors[k];
    if (k == 0) return m_colors.front();
    if (k >= m_colors.size()) return m_colors.back();
    const double a = m_values[k - 1];
    const double b = m_values[k];
    if (a == b) return m_colors[k];
    const double t = (x - a) / (b - a);
    if (!hsva) return InterporateColor(m_colors[k - 1], m_colors[k], t);
    if (hsva->size() <= k) throw std::out_of_range("invalid vector subscript");
    return ToRGBA(InterporateColor((*hsva)[k - 1], (*hsva)[k], t));
}

std::vector<ON_Color> ColorMap::CreateColorTable(int count, std::vector<double>* positions) const
{
    CheckUsable();
    const bool step = IsStep();
    // The outer step bands have no width of their own, so each gets an equal share: three colours
    // with values 0 and 10 over 300 entries give a margin of 100, positions 100 and 200, and 100
    // entries per colour.
    const double margin = step ? double(count) / double(m_colors.size()) : 0.0;
    const double span = double(count) - 2 * margin;
    if (!(span > 0)) throw std::runtime_error("invalid color table size");

    const size_t n = m_values.size();
    const double range = m_values.back() - m_values.front();
    std::vector<double> p(n, margin);
    // Equal ends have no range to spread over: every position stays at the margin.
    if (range != 0)
        for (size_t i = 1; i < n; ++i) p[i] = p[i - 1] + (m_values[i] - m_values[i - 1]) * span / range;

    std::vector<ON_Color> table(static_cast<size_t>(count));
    if (step) {
        size_t k = 0;
        for (int j = 0; j < count; ++j) {
            while (k < n && p[k] <= double(j)) ++k;
            table[size_t(j)] = m_colors[k];
        }
    } else if (range == 0) {
        std::fill(table.begin(), table.end(), m_colors.front());
    } else {
        size_t lo = 0;
        // Positions and entries both rise, so one forward pass is enough; lo stops at n - 2 to
        // keep lo + 1 valid. With values 0 and 10 over 100 entries, entry 50 is the even blend.
        for (int j = 0; j < count; ++j) {
            const double x = double(j);
            while (lo + 2 < n && !(x < p[lo + 1])) ++lo;
            const double width = p[lo + 1] - p[lo];
            table[size_t(j)] =
                width > 0 ? InterporateColor(m_colors[lo], m_colors[lo + 1], (x - p[lo]) / width) : m_colors[lo + 1];
        }
    }
    if (positions) *positions = std::move(p);
    return table;
}

std::shared_ptr<ATL::CImage> ColorMap::CreateImage(const CSize& size, const wchar_t* text) const
{
    std::vector<double> positions;
    // Built before the height is tested: a width the table refuses throws, while an empty height
    // or a failed bitmap gives a null pointer.
    const std::vector<ON_Color> table = CreateColorTable(size.cx, &positions);
    if (size.cy <= 0) return {};
    auto image = std::make_shared<ATL::CImage>();
    if (!image->Create(size.cx, size.cy, 24, 0)) return {};

    auto* top = static_cast<unsigned char*>(image->GetPixelAddress(0, 0));
    for (int x = 0; x < size.cx; ++x) {
        const ON_Color& c = table[size_t(x)];
        top[3 * x] = static_cast<unsigned char>(c.Blue());
        top[3 * x + 1] = static_cast<unsigned char>(c.Green());
        top[3 * x + 2] = static_cast<unsigned char>(c.Red());
    }
    // The colour depends on x alone, so the first row is copied down; each address is asked of the
    // image because rows may be stored bottom up.
    for (int y = 1; y < size.cy; ++y) std::memcpy(image->GetPixelAddress(0, y), top, size_t(size.cx) * 3);

    {
        auto hdc = Ky::GetAutoReleaseDC(*image);
        CDC dc;
        if (!dc.Attach(hdc.get())) return {};
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        if (text) {
            CRect rect(0, 0, size.cx, size.cy);
            dc.DrawText(text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            for (size_t j = 0; j < m_values.size(); ++j) {
                std::wostringstream stream;
                stream.precision(4);
                stream << m_values[j];
                const std::wstring label = stream.str();
                CRect rect(0, 0, size.cx, size.cy);
                dc.DrawText(label.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
                const double half = (rect.right - rect.left) * 0.5;
                // Labels are centred on their value's position, and every second one goes to the
                // bottom edge to keep neighbours apart.
                rect.left = int(positions[j] - half);
                rect.right = int(positions[j] + half);
                dc.DrawText(label.c_str(), -1, &rect, DT_SINGLELINE | DT_CENTER | (j % 2 ? DT_BOTTOM : 0));
            }
        }
        // CDC deletes a handle it still holds when it is destroyed, and this one belongs to hdc.
        dc.Detach();
    }
    return image;
}

ON_Color ColorMap::InterporateColor(const ON_Color& c0, const ON_Color& c1, double t)
{
    // Hue moves along its number, not the shorter way round the circle, so blue to red passes
    // through green.
    return ToRGBA(InterporateColor(ToHSVA(c0), ToHSVA(c1), t));
}

std::vector<ON_Color> ColorMap::CreateColorTable(const ON_Color& c0, const ON_Color& c1, int count)
{
    std::vector<ON_Color> table(static_cast<size_t>(count));  // a negative count fails as too long
    // One entry would divide by count - 1 = 0. Larger tables include both ends: five entries use t
    // = 0, 0.25, 0.5, 0.75 and 1.
    if (count == 1) {
        table[0] = c0;
        return table;
    }
    const auto a = ToHSVA(c0);
    const auto b = ToHSVA(c1);
    for (int i = 0; i < count; ++i) table[size_t(i)] = ToRGBA(InterporateColor(a, b, double(i) / double(count - 1)));
    return table;
}

std::array<double, 4> ColorMap::ToHSVA(const ON_Color& color)
{
    return {color.Hue(), color.Saturation(), color.Value(), color.FractionAlpha()};
}

ON_Color ColorMap::ToRGBA(const std::array<double, 4>& hsva)
{
    ON_Color color;
    color.SetHSV(hsva[0], hsva[1], hsva[2]);
    color.SetFractionalAlpha(hsva[3]);
    return color;
}

std::array<double, 4> ColorMap::InterporateColor(const std::array<double, 4>& a, const std::array<double, 4>& b,
                                                 double t)
{
    std::array<double, 4> r;
    for (size_t i = 0; i < 4; ++i) r[i] = (1 - t) * a[i] + t * b[i];
    return r;
}

}  // namespace KyUI
