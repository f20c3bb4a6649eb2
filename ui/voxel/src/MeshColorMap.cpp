#include "kyui/MeshColorMap.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kymodel/KymMesh.h"

namespace KyUI {

namespace {

using Ky::KyaMeshPrimitive;
using Corners = std::vector<KyaMeshPrimitive::TriangleIndex>;

bool ColorsDiffer(const std::vector<ON_Color>& a, const std::vector<ON_Color>& b)
{
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (static_cast<unsigned int>(a[i]) != static_cast<unsigned int>(b[i])) return true;
    return false;
}

bool ValuesDiffer(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return true;  // a NaN always differs
    return false;
}

// The primitive's colour array, made and handed over when it has none.
std::shared_ptr<std::vector<ON_Color>> ColorArrayOf(KyaMeshPrimitive& primitive)
{
    auto colors = primitive.GetModifiableColorArray();
    if (!colors) {
        colors = std::make_shared<std::vector<ON_Color>>();
        primitive.SetColorArray(colors);
    }
    return colors;
}

}  // namespace

MeshColorMap::MeshColorMap(boost::intrusive_ptr<Ky::KymMesh> mesh, const std::vector<float>& values)
    : m_mesh(std::move(mesh)), m_vertexValues(values)
{
}

MeshColorMap::MeshColorMap(const MeshColorMap& other) = default;

MeshColorMap::MeshColorMap(MeshColorMap&& other) noexcept
    : ColorMap(other),
      m_mesh(std::move(other.m_mesh)),
      m_vertexValues(std::move(other.m_vertexValues)),
      m_gradationIndexBuilt(other.m_gradationIndexBuilt),
      m_lastValues(std::move(other.m_lastValues)),
      m_lastColors(std::move(other.m_lastColors)),
      m_lastForm(other.m_lastForm)
{
}

MeshColorMap& MeshColorMap::operator=(const MeshColorMap& other) = default;

MeshColorMap& MeshColorMap::operator=(MeshColorMap&& other) noexcept
{
    ColorMap::operator=(other);
    m_mesh = std::move(other.m_mesh);
    if (this != &other) {
        m_vertexValues = std::move(other.m_vertexValues);
        m_lastValues = std::move(other.m_lastValues);
        m_lastColors = std::move(other.m_lastColors);
    }
    m_gradationIndexBuilt = other.m_gradationIndexBuilt;
    m_lastForm = other.m_lastForm;
    return *this;
}

MeshColorMap::~MeshColorMap() = default;

void MeshColorMap::CheckValuesCoverMesh() const
{
    const auto primitive = m_mesh ? m_mesh->GetPrimitive() : nullptr;
    const auto triangles = primitive ? primitive->GetVertexIndexArray() : nullptr;
    if (!triangles) return;
    const auto& list = *triangles;
    const std::ptrdiff_t count = std::ptrdiff_t(list.size());
    const size_t limit = m_vertexValues.size();
    long long misses = 0;
#pragma omp parallel for schedule(static) reduction(+ : misses) if (Ky::Parallel::Worth(list.size(), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t t = 0; t < count; ++t) {
        const auto& index = list[size_t(t)].index;
        misses += (index[0] >= limit) + (index[1] >= limit) + (index[2] >= limit);
    }
    if (misses) throw std::runtime_error("vertex values do not cover the mesh");
}

void MeshColorMap::OnUpdateColorTable()
{
    if (!m_mesh || !m_mesh->GetPrimitive()) return;
    std::vector<double> values;
    std::vector<ON_Color> colors;
    Get(values, colors);
    const Form form = IsStep() ? Form::Step : Form::Gradation;
    bool colorsChanged = ColorsDiffer(colors, m_lastColors);
    bool valuesChanged = ValuesDiffer(values, m_lastValues);
    const bool formChanged = form != m_lastForm;
    if (formChanged) colorsChanged = valuesChanged = true;
    if (!colorsChanged && !valuesChanged) return;
    CheckValuesCoverMesh();

    if (form == Form::Step) {
        m_lastForm = form;
        m_gradationIndexBuilt = false;
        if (colorsChanged) {
            m_lastColors = std::move(colors);
            UpdateColorForStep();
        }
        if (valuesChanged) {
            m_lastValues = std::move(values);
            UpdateIndexForStep();
        }
        return;
    }
    m_lastForm = form;
    if (!m_gradationIndexBuilt) {
        m_gradationIndexBuilt = true;
        UpdateIndexForGradation();
    }
    m_lastColors = std::move(colors);
    m_lastValues = std::move(values);
    UpdateColorForGradation();
}

void MeshColorMap::UpdateColorForStep()
{
    const auto primitive = m_mesh->GetModifiablePrimitive();
    std::vector<double> values;
    std::vector<ON_Color> colors;
    Get(values, colors);
    *ColorArrayOf(*primitive) = std::move(colors);
}

void MeshColorMap::UpdateIndexForStep()
{
    const auto primitive = m_mesh->GetModifiablePrimitive();
    const auto triangles = primitive->GetVertexIndexArray();
    const size_t triangleCount = triangles ? triangles->size() : 0;
    std::shared_ptr<KyaMeshPrimitive::IndexArray> indices;
    if (primitive->IsColorPerVertex()) {
        indices = primitive->GetModifiableColorIndexArray();
        // A per-corner list of another length cannot be parallel to the triangles.
        if (boost::get<Corners>(*indices).size() != triangleCount) indices.reset();
    }
    if (!indices) {
        indices = std::make_shared<KyaMeshPrimitive::IndexArray>(Corners(triangleCount));
        primitive->SetColorIndexArray(indices);
    }
    Corners& corners = boost::get<Corners>(*indices);

    const std::ptrdiff_t vertexCount = std::ptrdiff_t(m_vertexValues.size());
    std::vector<size_t> bands(m_vertexValues.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(m_vertexValues.size(), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t i = 0; i < vertexCount; ++i)
        bands[size_t(i)] = GetColorIndex(double(m_vertexValues[size_t(i)]));

    const std::ptrdiff_t count = std::ptrdiff_t(triangleCount);
#pragma omp parallel for schedule( \
    static) if (Ky::Parallel::Worth(static_cast <std::size_t>(count), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t t = 0; t < count; ++t) {
        const auto& triangle = (*triangles)[size_t(t)];
        corners[size_t(t)] = {{bands[triangle.index[0]], bands[triangle.index[1]], bands[triangle.index[2]]}};
    }
}

void MeshColorMap::UpdateColorForGradation()
{
    const auto primitive = m_mesh->GetModifiablePrimitive();
    const auto colorArray = ColorArrayOf(*primitive);
    std::vector<ON_Color>& out = *colorArray;
    out.resize(m_vertexValues.size());

    std::vector<double> values;
    std::vector<ON_Color> colors;
    Get(values, colors);
    std::vector<std::array<double, 4>> hsva(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) hsva[i] = ToHSVA(colors[i]);

    const std::ptrdiff_t count = std::ptrdiff_t(m_vertexValues.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(m_vertexValues.size(), Ky::Parallel::kLightUnits))
    for (std::ptrdiff_t i = 0; i < count; ++i) out[size_t(i)] = GetColorImpl(double(m_vertexValues[size_t(i)]), &hsva);
}

void MeshColorMap::UpdateIndexForGradation()
{
    const auto primitive = m_mesh->GetModifiablePrimitive();
    const auto triangles = primitive->GetVertexIndexArray();
    Corners copy = triangles ? *triangles : Corners();
    const auto indices = primitive->GetModifiableColorIndexArray();
    if (primitive->IsColorPerVertex() && indices)
        boost::get<Corners>(*indices) = std::move(copy);
    else
        primitive->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(copy)));
}

}  // namespace KyUI
