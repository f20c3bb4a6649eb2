#include "KyaMeshPrimitive.h"

namespace Ky {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using IndexArray = KyaMeshPrimitive::IndexArray;

constexpr double kTwoPi = 6.283185307179586;

TriangleIndex Tri(size_t a, size_t b, size_t c)
{
    return TriangleIndex{{a, b, c}};
}

}  // namespace

// Fresh arrays for a generated solid: arrays shared with other meshes are released, not rewritten.
void KyaMeshPrimitive::ResetForGenerator(bool bPerCornerNormals)
{
    m_pColorArray.reset();
    m_pColorIndexArray.reset();
    m_pVertexArray = std::make_shared<VertexArray>();
    m_pNormalArray = std::make_shared<NormalArray>();
    m_pVertexIndexArray = std::make_shared<TriangleArray>();
    m_pNormalIndexArray = bPerCornerNormals ? std::make_shared<IndexArray>(std::vector<TriangleIndex>())
                                            : std::make_shared<IndexArray>(std::vector<size_t>());
}

bool KyaMeshPrimitive::SetDataAsBox(const ON_BoundingBox& box)
{
    ResetForGenerator(false);

    static const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& c : corners) m_pVertexArray->push_back(box.Corner(c[0], c[1], c[2]));

    struct Face {
        TriangleIndex first, second;
        ON_3dVector normal;
    };
    static const Face faces[6] = {
        {Tri(0, 2, 1), Tri(0, 3, 2), ON_3dVector(0, 0, -1)}, {Tri(0, 1, 5), Tri(0, 5, 4), ON_3dVector(0, -1, 0)},
        {Tri(1, 2, 6), Tri(1, 6, 5), ON_3dVector(1, 0, 0)},  {Tri(2, 3, 6), Tri(6, 3, 7), ON_3dVector(0, 1, 0)},
        {Tri(0, 4, 3), Tri(3, 4, 7), ON_3dVector(-1, 0, 0)}, {Tri(4, 5, 6), Tri(4, 6, 7), ON_3dVector(0, 0, 1)}};
    auto& normalIndex = boost::get<std::vector<size_t>>(*m_pNormalIndexArray);
    for (size_t k = 0; k < 6; ++k) {
        m_pVertexIndexArray->push_back(faces[k].first);
        normalIndex.push_back(k);
        m_pVertexIndexArray->push_back(faces[k].second);
        normalIndex.push_back(k);
        m_pNormalArray->push_back(faces[k].normal);
    }
    return true;
}

namespace {

// What the cone and the cylinder share: the unit axis, the height and the plane of the base.
struct RevolvedFrame {
    ON_3dVector axis;
    double height;
    ON_Plane plane;
};

RevolvedFrame MakeFrame(const ON_3dPoint& first, const ON_3dPoint& second)
{
    RevolvedFrame f;
    f.axis = second - first;
    f.height = f.axis.Length();
    f.axis.Unitize();
    f.plane = ON_Plane(first, f.axis);
    return f;
}

double SampleAngle(size_t i, size_t n)
{
    return static_cast<double>(i) * kTwoPi / static_cast<double>(n);
}

}  // namespace

bool KyaMeshPrimitive::SetDataAsCone(const ON_3dPoint& first, const ON_3dPoint& second, double dRadius,
                                     size_t nDivision)
{
    if (nDivision < 3) return false;
    const size_t n = nDivision;
    ResetForGenerator(true);

    const RevolvedFrame f = MakeFrame(first, second);
    m_pVertexArray->push_back(second);
    m_pNormalArray->push_back(f.axis);
    m_pVertexArray->push_back(first);
    m_pNormalArray->push_back(-f.axis);
    for (size_t i = 0; i < n; ++i) {
        const double t = SampleAngle(i, n);
        const ON_3dVector radial = cos(t) * f.plane.xaxis + sin(t) * f.plane.yaxis;
        m_pVertexArray->push_back(first + dRadius * radial);
        ON_3dVector normal = f.height * radial + dRadius * f.axis;
        normal.Unitize();
        m_pNormalArray->push_back(normal);
    }
    auto& normalIndex = boost::get<std::vector<TriangleIndex>>(*m_pNormalIndexArray);
    for (size_t i = 0; i < n; ++i) {
        const TriangleIndex side = Tri(0, 2 + i, 2 + (i + 1) % n);
        m_pVertexIndexArray->push_back(side);
        normalIndex.push_back(side);
    }
    for (size_t i = 0; i < n; ++i) {
        m_pVertexIndexArray->push_back(Tri(1, 2 + (i + 1) % n, 2 + i));
        normalIndex.push_back(Tri(1, 1, 1));
    }
    return true;
}

bool KyaMeshPrimitive::SetDataAsCylinder(const ON_3dPoint& first, const ON_3dPoint& second, double dRadius,
                                         size_t nDivision)
{
    if (nDivision < 3) return false;
    const size_t n = nDivision;
    ResetForGenerator(true);

    const RevolvedFrame f = MakeFrame(first, second);
    const ON_Cylinder cylinder(ON_Circle(f.plane, dRadius), f.height);
    m_pVertexArray->push_back(second);
    m_pNormalArray->push_back(f.axis);
    m_pVertexArray->push_back(first);
    m_pNormalArray->push_back(-f.axis);
    for (size_t i = 0; i < n; ++i) {
        const double t = SampleAngle(i, n);
        m_pVertexArray->push_back(cylinder.PointAt(t, 0.0));
        m_pNormalArray->push_back(ON_3dVector(cylinder.NormalAt(t, 0.0)));
    }
    for (size_t i = 0; i < n; ++i) m_pVertexArray->push_back(cylinder.PointAt(SampleAngle(i, n), f.height));

    auto& normalIndex = boost::get<std::vector<TriangleIndex>>(*m_pNormalIndexArray);
    const auto bottom = [](size_t i) { return 2 + i; };
    const auto top = [n](size_t i) { return n + 2 + i; };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        m_pVertexIndexArray->push_back(Tri(bottom(i), bottom(j), top(i)));
        normalIndex.push_back(Tri(2 + i, 2 + j, 2 + i));
        m_pVertexIndexArray->push_back(Tri(top(j), top(i), bottom(j)));
        normalIndex.push_back(Tri(2 + j, 2 + i, 2 + j));
    }
    for (size_t i = 0; i < n; ++i) {
        m_pVertexIndexArray->push_back(Tri(1, bottom((i + 1) % n), bottom(i)));
        normalIndex.push_back(Tri(1, 1, 1));
    }
    for (size_t i = 0; i < n; ++i) {
        m_pVertexIndexArray->push_back(Tri(0, top(i), top((i + 1) % n)));
        normalIndex.push_back(Tri(0, 0, 0));
    }
    return true;
}

}  // namespace Ky
