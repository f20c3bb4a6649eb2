// VRML face sets, line sets and point sets as meshes, polylines and point sets. Face sets are fanned into triangles;
// the points, normals, colours and texture coordinates that the triangles use are compacted in order of first use.
// An index outside its list drops the triangle (coordinates) or the attribute (the others), never reads past it.
#include <KyaMeshPrimitive.h>

#include <cmath>
#include <limits>

#include "kyexchange/VRMLImporter.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"

namespace Ky::VRMLImporterNS {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
// Marks a source value not yet taken. It cannot collide with a real position, since no vector
// grows to the largest 64-bit number.
constexpr std::uint64_t kVrmlUnused = std::numeric_limits<std::uint64_t>::max();

// Positions of the source values in the array being built, each value appended at its first use.
template <class Source, class Out, class Make>
class VRMLCompactor {
public:
    // Only a reference to the values is kept, so the vector passed in must outlive the compactor;
    // a temporary would leave it dangling.
    VRMLCompactor(const std::vector<Source>& values, Make make)
        : m_values(values), m_position(values.size(), kVrmlUnused), m_make(make)
    {
    }

    // False for an index outside the values.
    bool Take(std::int64_t index, std::size_t& position)
    {
        // The sign is tested first, because a negative index cast to unsigned would become a huge
        // number. With 4 values, the indices 0 to 3 pass, while -1 and 4 return false and leave
        // `position` as it was.
        if (index < 0 || static_cast<std::uint64_t>(index) >= m_values.size()) return false;
        std::uint64_t& known = m_position[static_cast<std::size_t>(index)];
        // The new position is the output size before the append. Taking 7, 2, 7 in turn gives the
        // positions 0, 1, 0 and an output that holds the values 7 and 2. Values that are never
        // taken do not reach the output.
        if (known == kVrmlUnused) {
            known = m_out->size();
            m_out->push_back(m_make(m_values[static_cast<std::size_t>(index)]));
        }
        position = static_cast<std::size_t>(known);
        return true;
    }

    // Shares the array instead of copying it, so a later Take that appends also shows in a result
    // handed out before.
    std::shared_ptr<std::vector<Out>> Result() const { return m_out; }

private:
    const std::vector<Source>& m_values;
    std::vector<std::uint64_t> m_position;
    Make m_make;
    std::shared_ptr<std::vector<Out>> m_out = std::make_shared<std::vector<Out>>();
};

// `Out` stands first here because it cannot be deduced: callers name it alone and leave `Source`
// and `Make`, often a lambda type without a name, to the compiler.
template <class Out, class Source, class Make>
VRMLCompactor<Source, Out, Make> MakeCompactor(const std::vector<Source>& values, Make make)
{
    return VRMLCompactor<Source, Out, Make>(values, make);
}

ON_Color ToONColor(const SFColor& c)
{
    // Not-a-number components would reach an integer conversion: they count as 0.
    const auto finite = [](double v) { return std::isnan(v) ? 0.0 : v; };
    ON_Color color;
    color.SetFractionalRGBA(finite(c.r), finite(c.g), finite(c.b), 1.0);
    return color;
}

// One attribute (normals or colours) of a face set, per triangle or per corner; null when an index is outside the
// attribute's list or no triangle finds a value.
template <class Source, class Out, class Make>
bool BuildIndexedAttribute(const std::vector<Source>& values, bool perCorner, const std::vector<int>& index,
                           const std::vector<VRMLTriangle>& vertexSource, const std::vector<std::size_t>& kept,
                           Make make, std::shared_ptr<std::vector<Out>>& array,
                           std::shared_ptr<KyaMeshPrimitive::IndexArray>& indexArray)
{
    // `j` counts the triangles that were kept and `t` the same triangle's number before any were
    // dropped. The results are stored under `j` to line up with the mesh's triangles, but the
    // attribute lists are read under `t`, as they know nothing of dropped triangles. With `kept` =
    // {0, 2}, output entry 1 takes its value from source triangle 2.
    auto compactor = MakeCompactor<Out>(values, make);
    if (!perCorner) {
        std::vector<std::size_t> perFace(kept.size(), 0);
        for (std::size_t j = 0; j < kept.size(); ++j) {
            const std::size_t t = kept[j];
            if (!index.empty() && t >= index.size()) continue;
            // Without an index list the triangle's own number selects the value, so the list then
            // needs a value for each kept number, or Take fails and the attribute is given up.
            const std::int64_t source = index.empty() ? static_cast<std::int64_t>(t) : index[t];
            if (!compactor.Take(source, perFace[j])) return false;
        }
        array = compactor.Result();
        indexArray = std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(perFace));
    } else {
        std::vector<VRMLTriangle> own;
        // The attribute's index list is split by the same routine as coordIndex. As long as both
        // lists break into faces alike, triangle `t` and its three corners mean the same place in
        // both.
        if (!index.empty()) TriangulateIndex(index, own);
        // An empty index list means that the attribute follows coordIndex: a corner using point 5
        // also uses value 5.
        const auto& source = index.empty() ? vertexSource : own;
        std::vector<TriangleIndex> corners(kept.size(), TriangleIndex{{0, 0, 0}});
        for (std::size_t j = 0; j < kept.size(); ++j) {
            const std::size_t t = kept[j];
            // Can only happen with an index list of its own that yields fewer triangles than
            // coordIndex does.
            if (t >= source.size()) continue;
            for (int c = 0; c < 3; ++c)
                if (!compactor.Take(static_cast<std::int64_t>(source[t].index[c]), corners[j].index[c])) return false;
        }
        array = compactor.Result();
        indexArray = std::make_shared<KyaMeshPrimitive::IndexArray>(std::move(corners));
    }
    // Triangles without a source keep position 0, which must exist.
    return !array->empty() || kept.empty();
}

}  // namespace

// Appends to `triangles` without clearing it. A negative entry ends a face, and the last face may
// go without one. Each face becomes a fan around its first corner: 4 5 6 7 -1 gives (5, 6, 4) and
// (6, 7, 4). The first corner is put last, which keeps the winding, since that is only a rotation
// of (4, 5, 6).
bool TriangulateIndex(const std::vector<int>& indices, std::vector<VRMLTriangle>& triangles)
{
    const std::size_t n = indices.size();
    // A triangle takes four entries with its end mark, so n / 4 fits a list of plain triangles;
    // larger faces can need more, and the vector then grows.
    triangles.reserve(triangles.size() + n / 4);
    if (n < 3) return true;
    std::size_t s = 0;
    while (s + 3 <= n) {
        // Steps over stray end marks and faces of one corner, one entry at a time: for 8 -1 the
        // first step passes the 8 and the next one the -1.
        if (indices[s] < 0 || indices[s + 1] < 0) {
            s += 1;
        } else if (indices[s + 2] < 0) {
            // A face of two corners has no area; both corners and the end mark are passed at once.
            s += 3;
        } else {
            // `e` ends on the face's last corner. A face of k corners gives k - 2 triangles.
            std::size_t e = s + 2;
            while (e + 1 < n && indices[e + 1] >= 0) ++e;
            for (std::size_t i = s + 1; i < e; ++i)
                triangles.push_back(
                    {{static_cast<std::uint64_t>(indices[i]), static_cast<std::uint64_t>(indices[i + 1]),
                      static_cast<std::uint64_t>(indices[s])}});
            // Passes the last corner and its end mark. At the end of the list this may point
            // beyond it, which the loop condition catches.
            s = e + 2;
        }
    }
    return true;
}

// Returns null when the coord node is absent, or when a field is unknown or holds another type
// than the one asked for. Bad normals, colours or texture coordinates do not fail the conversion:
// they are logged and replaced or left out.
boost::intrusive_ptr<KymMesh> ConvertIndexedFaceSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                    NodePtr node, std::wostream& log)
{
    NodePtr coord, normal, color, texCoord;
    bool colorPerVertex = true, normalPerVertex = true, ccw = true, convex = true, solid = true;
    double creaseAngle = 0.0;
    std::vector<int> coordIndex, normalIndex, colorIndex, texCoordIndex;
    std::vector<SFVec3f> points, vectors;
    std::vector<SFColor> colors;
    std::vector<SFVec2f> uvs;
    try {
        GetFieldValue(importer, node, L"coord", coord);
        GetFieldValue(importer, node, L"normal", normal);
        GetFieldValue(importer, node, L"color", color);
        GetFieldValue(importer, node, L"texCoord", texCoord);
        GetFieldValue(importer, node, L"colorPerVertex", colorPerVertex);
        GetFieldValue(importer, node, L"normalPerVertex", normalPerVertex);
        GetFieldValue(importer, node, L"ccw", ccw);
        GetFieldValue(importer, node, L"convex", convex);
        GetFieldValue(importer, node, L"solid", solid);
        GetFieldValue(importer, node, L"creaseAngle", creaseAngle);
        GetFieldValue(importer, node, L"coordIndex", coordIndex);
        GetFieldValue(importer, node, L"normalIndex", normalIndex);
        GetFieldValue(importer, node, L"colorIndex", colorIndex);
        GetFieldValue(importer, node, L"texCoordIndex", texCoordIndex);
        // A set without a coord node has nothing to build from. The other three nodes may be null,
        // and are tested before their lists are read.
        if (!coord) return nullptr;
        GetFieldValue(importer, coord, L"point", points);
        if (normal) GetFieldValue(importer, normal, L"vector", vectors);
        if (color) GetFieldValue(importer, color, L"color", colors);
        if (texCoord) GetFieldValue(importer, texCoord, L"point", uvs);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    } catch (const unknown_node_field&) {
        return nullptr;
    }

    boost::intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    mesh->SetCreaseAngle(creaseAngle);
    if (!coordIndex.empty() && coordIndex.back() != -1) coordIndex.push_back(-1);
    std::vector<VRMLTriangle> source;
    source.reserve(coordIndex.size() / 4);
    TriangulateIndex(coordIndex, source);

    // Vertices: triangles whose corners lie outside the points are dropped; `kept` maps to the source triangles.
    std::vector<std::size_t> kept;
    kept.reserve(source.size());
    auto vertices = MakeCompactor<ON_3dPoint>(points, [](const SFVec3f& p) { return ON_3dPoint(p.x, p.y, p.z); });
    auto triangles = std::make_shared<std::vector<TriangleIndex>>();
    triangles->reserve(source.size());
    std::size_t dropped = 0;
    for (std::size_t t = 0; t < source.size(); ++t) {
        const auto& s = source[t];
        // All three corners are tested before any is taken. Otherwise a triangle with one bad
        // corner would already have added its good ones, leaving vertices that no triangle uses.
        // It is also why the result of Take can be ignored below.
        if (s.index[0] >= points.size() || s.index[1] >= points.size() || s.index[2] >= points.size()) {
            ++dropped;
            continue;
        }
        TriangleIndex tri;
        for (int c = 0; c < 3; ++c) vertices.Take(static_cast<std::int64_t>(s.index[c]), tri.index[c]);
        triangles->push_back(tri);
        // Pushed together with the triangle, so that entry j of `kept` and of `triangles` always
        // describe the same one.
        kept.push_back(t);
    }
    if (dropped) log << L"IndexedFaceSet: " << dropped << L" triangles with a coordIndex outside the points dropped. ";
    mesh->SetVertexArray(vertices.Result());
    mesh->SetVertexIndexArray(triangles);

    // Stays false both when the set has no normal node and when its normals could not be used; the
    // two cases share the fallback below.
    bool ownNormals = false;
    if (normal) {
        std::shared_ptr<std::vector<ON_3dVector>> array;
        std::shared_ptr<KyaMeshPrimitive::IndexArray> index;
        if (BuildIndexedAttribute<SFVec3f, ON_3dVector>(
                vectors, normalPerVertex, normalIndex, source, kept,
                [](const SFVec3f& v) { return ON_3dVector(v.x, v.y, v.z); }, array, index)) {
            mesh->SetNormalArray(array);
            mesh->SetNormalIndexArray(index);
            ownNormals = true;
        } else {
            log << L"IndexedFaceSet: a normal index outside the normals; normals made from the triangles. ";
        }
    }
    // Runs after the vertex and index arrays are set, since the normals are made from the
    // triangles. A crease angle of zero, or normals that are not per vertex, gives each triangle
    // its own normal; any other angle goes through the per-vertex variant.
    if (!ownNormals) {
        if (!normalPerVertex || creaseAngle == 0.0)
            mesh->CreateNormalPerTriangle();
        else
            mesh->CreateNormalPerVertex();
    }
    if (color) {
        std::shared_ptr<std::vector<ON_Color>> array;
        std::shared_ptr<KyaMeshPrimitive::IndexArray> index;
        if (BuildIndexedAttribute<SFColor, ON_Color>(colors, colorPerVertex, colorIndex, source, kept, ToONColor, array,
                                                     index)) {
            mesh->SetColorArray(array);
            mesh->SetColorIndexArray(index);
        } else {
            log << L"IndexedFaceSet: a colour index outside the colours; colours dropped. ";
        }
    }
    if (texCoord) {
        std::shared_ptr<std::vector<ON_2dPoint>> array;
        std::shared_ptr<KyaMeshPrimitive::IndexArray> index;
        if (BuildIndexedAttribute<SFVec2f, ON_2dPoint>(
                uvs, true, texCoordIndex, source, kept, [](const SFVec2f& p) { return ON_2dPoint(p.x, p.y); }, array,
                index)) {
            mesh->SetTextureUVArray(array);
            // The array has to be unwrapped from the variant here. The `true` passed above makes
            // BuildIndexedAttribute store the per-corner alternative; with per-triangle indices
            // boost::get would throw.
            mesh->SetTextureUVIndexArray(std::make_shared<std::vector<TriangleIndex>>(
                std::move(boost::get<std::vector<TriangleIndex>>(*index))));
        } else {
            log << L"IndexedFaceSet: a texCoordIndex outside the texture coordinates; they are dropped. ";
        }
    }
    // The shape is created last, so the early returns above leave nothing behind in the model. A
    // set whose triangles were all dropped still gets a shape, with an empty mesh.
    auto shape = model->Create<KymMesh>();
    shape->SetPrimitive(mesh);
    return shape;
}

// Appends one polyline per run of indices to `lines`. The result tells whether `lines` holds
// anything at the end, so lines that the caller had already put there count too.
bool ConvertIndexedLineSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model, NodePtr node,
                           std::vector<boost::intrusive_ptr<KymPolyline>>& lines)
{
    NodePtr coord, color;
    bool colorPerVertex = true;
    std::vector<int> coordIndex, colorIndex;
    std::vector<SFVec3f> points;
    try {
        GetFieldValue(importer, node, L"coord", coord);
        GetFieldValue(importer, node, L"color", color);
        GetFieldValue(importer, node, L"colorPerVertex", colorPerVertex);
        GetFieldValue(importer, node, L"coordIndex", coordIndex);
        GetFieldValue(importer, node, L"colorIndex", colorIndex);
        if (!coord) return false;
        GetFieldValue(importer, coord, L"point", points);
    } catch (const boost::bad_any_cast&) {
        return false;
    } catch (const unknown_node_field&) {
        return false;
    }
    std::vector<ON_3dPoint> run;
    const auto endRun = [&] {
        // A run of one point is no line and is dropped without a message. The run is cleared in
        // either case, so the next line starts empty.
        if (run.size() >= 2) {
            auto line = model->Create<KymPolyline>();
            line->SetPoints(run);
            lines.push_back(line);
        }
        run.clear();
    };
    // An index outside the points is skipped and does not end the run: with 4 points, 0 1 9 2 -1
    // gives one line through the points 0, 1 and 2.
    for (const int i : coordIndex) {
        if (i == -1)
            endRun();
        else if (i >= 0 && static_cast<std::size_t>(i) < points.size())
            run.emplace_back(points[i].x, points[i].y, points[i].z);
    }
    // Closes a last line that has no -1 after it. After a trailing -1 the run is empty and this
    // does nothing.
    endRun();
    return !lines.empty();
}

boost::intrusive_ptr<KymPointSet> ConvertPointSet(const VRMLImporter* importer, boost::intrusive_ptr<KymModel> model,
                                                  NodePtr node)
{
    NodePtr coord, color;
    std::vector<SFVec3f> points;
    std::vector<SFColor> colors;
    try {
        GetFieldValue(importer, node, L"coord", coord);
        GetFieldValue(importer, node, L"color", color);
        if (!coord) return nullptr;
        GetFieldValue(importer, coord, L"point", points);
        if (color) GetFieldValue(importer, color, L"color", colors);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    } catch (const unknown_node_field&) {
        return nullptr;
    }
    // Points are narrowed to single precision here, about seven significant digits, while face
    // sets and line sets hand over double-precision points.
    std::vector<ON_3fPoint> singles;
    singles.reserve(points.size());
    for (const auto& p : points)
        singles.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    std::vector<ON_Color> onColors;
    onColors.reserve(colors.size());
    for (const auto& c : colors) onColors.push_back(ToONColor(c));
    auto set = model->Create<KymPointSet>();
    set->SetPoints(singles);
    // Without a color node the list passed on is empty.
    set->SetColors(onColors);
    return set;
}

}  // namespace Ky::VRMLImporterNS
