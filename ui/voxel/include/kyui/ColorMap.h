#pragma once
// KyUI::ColorMap: scalar values to colours, either as a gradation (one colour per value, HSVA blends between)
// or as steps (values are band boundaries, one flat colour per band including the two open ends).
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "opennurbs_color.h"

namespace ATL {
class CImage;
}
class CSize;

namespace KyUI {

class ColorMap {
public:
    ColorMap() = default;
    ColorMap(const ColorMap& other) : m_values(other.m_values), m_colors(other.m_colors) {}
    ColorMap& operator=(const ColorMap& other)
    {
        m_values = other.m_values;
        m_colors = other.m_colors;
        return *this;
    }
    virtual ~ColorMap() = default;

    // Throws "invalid color map" and keeps the map on bad lists.
    void Set(const std::vector<double>& values, const std::vector<ON_Color>& colors);
    void Get(std::vector<double>& values, std::vector<ON_Color>& colors) const;
    void InitializeGradation(double min, double max, const ON_Color& minColor, const ON_Color& maxColor);
    // More than MaxStepValues values are refused before anything is allocated.
    void InitializeStep(double min, double max, const ON_Color& minColor, const ON_Color& maxColor, double step);

    bool IsStep() const { return m_colors.size() == m_values.size() + 1; }
    // The number of values strictly less than x.
    size_t GetColorIndex(double x) const;
    ON_Color GetColor(double x) const { return GetColorImpl(x, nullptr); }
    std::vector<ON_Color> CreateColorTable(int count, std::vector<double>* positions) const;
    // Null when the bitmap or its device context cannot be made (a height of zero or less too).
    std::shared_ptr<ATL::CImage> CreateImage(const CSize& size, const wchar_t* text) const;

    static ON_Color InterporateColor(const ON_Color& c0, const ON_Color& c1, double t);
    static std::vector<ON_Color> CreateColorTable(const ON_Color& c0, const ON_Color& c1, int count);

    static constexpr size_t MaxStepValues = 65536;

protected:
    static std::array<double, 4> ToHSVA(const ON_Color& color);
    static ON_Color ToRGBA(const std::array<double, 4>& hsva);
    static std::array<double, 4> InterporateColor(const std::array<double, 4>& a, const std::array<double, 4>& b,
                                                  double t);
    ON_Color GetColorImpl(double x, const std::vector<std::array<double, 4>>* hsva) const;
    virtual void OnUpdateColorTable() {}

private:
    // An empty map answers no queries.
    void CheckUsable() const;

    std::vector<double> m_values;
    std::vector<ON_Color> m_colors;
};

}  // namespace KyUI
