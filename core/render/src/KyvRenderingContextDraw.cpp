// Meshes, line sets, point sets, polylines, curves and iso-curves drawn through the VBO manager, from client memory or
// a cached buffer.
#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "kygeometry/KyaNurbsCurve.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace {

using Range = boost::optional<std::pair<unsigned int, unsigned int>>;
using Subset = boost::optional<const std::vector<unsigned int>&>;
using Holder = boost::optional<KyvVboHolder&>;

// Interleaved single-precision records: position, then normal, colour and texture coordinate when present.
class Records {
public:
    Records(bool normal, bool color, bool texture, std::size_t count)
    {
        m_header.AddEntry(GL_VERTEX_ARRAY, GL_FLOAT, 3);
        if (normal) m_header.AddEntry(GL_NORMAL_ARRAY, GL_FLOAT, 3);
        if (color) m_header.AddEntry(GL_COLOR_ARRAY, GL_UNSIGNED_BYTE, 4);
        if (texture) m_header.AddEntry(GL_TEXTURE_COORD_ARRAY, GL_FLOAT, 2);
        m_header.SetElementCount(count);
        m_stride = m_header.GetStride();
        m_bytes.resize(m_stride * count);
    }

    // Writes the parts of one record in order; each writer appends its part.
    class Cursor {
    public:
        explicit Cursor(unsigned char* at) : m_at(at) {}
        template <class P>
        Cursor& Xyz(const P& p)
        {
            const float v[3] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            return Put(v, sizeof v);
        }
        Cursor& Rgba(const ON_Color& c)
        {
            const unsigned char v[4] = {static_cast<unsigned char>(c.Red()), static_cast<unsigned char>(c.Green()),
                                        static_cast<unsigned char>(c.Blue()), static_cast<unsigned char>(c.Alpha())};
            return Put(v, sizeof v);
        }
        Cursor& Uv(const ON_2dPoint& p)
        {
            const float v[2] = {static_cast<float>(p.x), static_cast<float>(p.y)};
            return Put(v, sizeof v);
        }

    private:
        Cursor& Put(const void* data, std::size_t size)
        {
            std::memcpy(m_at, data, size);
            m_at += size;
            return *this;
        }
        unsigned char* m_at;
    };

    Cursor At(std::size_t record) { return Cursor(m_bytes.data() + record * m_stride); }
    // One more record at the end.
    Cursor Add()
    {
        const std::size_t record = m_header.GetElementCount();
        m_header.SetElementCount(record + 1);
        m_bytes.resize(m_bytes.size() + m_stride);
        return At(record);
    }
    const KyvVboHeader& Header() const { return m_header; }
    const void* Data() const { return m_bytes.data(); }
    std::size_t Count() const { return m_header.GetElementCount(); }
    // The record of every corner when the records are shared by corners (empty: each record is one corner).
    std::vector<unsigned int>& Corners() { return m_corners; }
    const std::vector<unsigned int>& Corners() const { return m_corners; }

private:
    KyvVboHeader m_header;
    std::size_t m_stride = 0;
    std::vector<unsigned char> m_bytes;
    std::vector<unsigned int> m_corners;
};

// The primitives first to second - 1 of n.
std::pair<std::size_t, std::size_t> Span(const Range& range, std::size_t n)
{
    if (!range) return {0, n};
    return {std::min<std::size_t>(range->first, n), std::min<std::size_t>(std::max(range->first, range->second), n)};
}

// The common scheme: a valid vertex holder is drawn as it is; else the records are built (and uploaded into a
// given holder); then all records, the index holder, or the subset's primitives (k records each) are drawn.
template <class Build>
void DrawRecords(KyvVboManager* mgr, unsigned int mode, unsigned int k, Subset subset, Holder vertexVbo,
                 Holder indexVbo, const Range& range, Build build)
{
    if (!mgr) throw std::runtime_error("not drawing");
    KyvVboHolder* vertex = vertexVbo ? vertexVbo.get_ptr() : nullptr;
    std::optional<Records> records;
    if (!vertex || !vertex->IsValid()) {
        records.emplace(build());
        if (records->Count() == 0) return;
        if (vertex && !records->Corners().empty())
            *vertex = VboUtils::CreateIndexedVertexVbo(mgr, records->Header(), records->Data(), records->Corners());
        else if (vertex)
            *vertex = VboUtils::CreateVertexVbo(mgr, records->Header(), records->Data());
    }
    const bool fromHolder = vertex != nullptr;
    const VboUtils::ClientArrays client{records ? &records->Header() : nullptr, records ? records->Data() : nullptr};
    auto draw = [&](const auto& indexSide) {
        if (fromHolder)
            VboUtils::Draw(mgr, mode, *vertex, indexSide);
        else
            VboUtils::Draw(mgr, mode, client, indexSide);
    };
    if (indexVbo && indexVbo->IsValid()) return draw(*indexVbo);
    if (!subset) return draw(VboUtils::Range());
    const std::vector<unsigned int>& ids = *subset;
    if (ids.empty()) return;
    std::vector<unsigned int> indices;
    auto add = [&](unsigned int base) {
        for (unsigned int j = 0; j < k; ++j) indices.push_back(k * base + j);
    };
    if (range) {
        const auto lo = std::lower_bound(ids.begin(), ids.end(), range->first);
        const auto hi = std::lower_bound(lo, ids.end(), range->second);
        indices.reserve(static_cast<std::size_t>(hi - lo) * k);
        for (auto it = lo; it != hi; ++it) add(*it - range->first);
    } else {
        indices.reserve(ids.size() * k);
        for (unsigned int t : ids) add(t);
    }
    if (indices.empty()) return;
    if (fromHolder) VboUtils::CornersToRecords(mgr, *vertex, indices);
    if (indexVbo) {
        *indexVbo = VboUtils::CreateIndexVbo(mgr, indices);
        return draw(*indexVbo);
    }
    draw(indices);
}

// How one mesh attribute is bound over the triangles in use.
enum class Binding { None, PerCorner, PerFace };

Binding BindingOf(const std::shared_ptr<const KyaMeshPrimitive::IndexArray>& index, bool values, std::size_t first,
                  std::size_t triangles)
{
    if (!values || !index) return Binding::None;
    const std::size_t size = index->which() == 0
                                 ? boost::get<std::vector<std::size_t>>(*index).size()
                                 : boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(*index).size();
    const std::size_t inRange = size > first ? std::min(size - first, triangles) : 0;
    if (inRange * 3 != triangles * 3) return Binding::None;
    return index->which() == 0 ? Binding::PerFace : Binding::PerCorner;
}

std::size_t IndexAt(const KyaMeshPrimitive::IndexArray& index, Binding binding, std::size_t t, int c)
{
    if (binding == Binding::PerFace) return boost::get<std::vector<std::size_t>>(index)[t];
    return boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(index)[t].index[c];
}

// What makes a mesh corner's record: its vertex and the indices of its normal, colour and texture point.
struct CornerKey {
    std::size_t vertex, normal, color, uv;
    bool operator==(const CornerKey&) const = default;
};

// Gives each distinct key of corners 0 to 3 * triangles - 1 one record (in the order first met) and every corner its
// record. The records of one vertex are chained from the vertex's slot: in a table over the vertices in use, or in a
// hash map where those are spread far wider than the corners (a face of a large body), so the pass is linear in
// the corners.
template <class KeyOf, class Write>
void ShareCornerRecords(std::size_t triangles, KeyOf keyOf, Records& records, Write write)
{
    constexpr unsigned int kNone = ~0u;
    const std::size_t corners = 3 * triangles;
    if (corners == 0) return;
    std::size_t low = keyOf(0).vertex, high = low;
    for (std::size_t k = 1; k < corners; ++k) {
        const std::size_t v = keyOf(k).vertex;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const bool dense = high - low < 2 * corners + 1024;
    std::vector<unsigned int> table(dense ? high - low + 1 : 0, kNone);
    std::unordered_map<std::size_t, unsigned int> spread;
    auto slotOf = [&](std::size_t vertex) -> unsigned int& {
        return dense ? table[vertex - low] : spread.try_emplace(vertex, kNone).first->second;
    };
    std::vector<unsigned int> next;
    std::vector<CornerKey> keys;
    std::vector<unsigned int>& out = records.Corners();
    out.resize(corners);
    for (std::size_t k = 0; k < corners; ++k) {
        const CornerKey key = keyOf(k);
        unsigned int& slot = slotOf(key.vertex);
        unsigned int r = slot;
        while (r != kNone && !(keys[r] == key)) r = next[r];
        if (r == kNone) {
            r = static_cast<unsigned int>(keys.size());
            keys.push_back(key);
            next.push_back(slot);
            slot = r;
            write(records.Add(), key);
        }
        out[k] = r;
    }
}

// The count rule of line and point attributes: a given attribute must match the positions.
void CheckSize(std::size_t expected, std::size_t given)
{
    if (expected != given) throw std::runtime_error("invalid size");
}

// Inside a range the attributes need only cover it; reading past their end is refused the same way.
void CheckCovers(std::size_t last, std::size_t given)
{
    if (given < last) throw std::runtime_error("invalid size");
}

template <class Point, class Vector>
void DrawPoints(const KyvRenderingContext& rc, const std::vector<Point>& points,
                boost::optional<const std::vector<Vector>&> normals,
                boost::optional<const std::vector<ON_Color>&> colors, Subset subset, Holder vertexVbo, Holder indexVbo,
                const Range& range)
{
    if (rc.IsSkipDrawing()) return;
    const auto span = Span(range, points.size());
    const std::size_t first = span.first, last = span.second;  // lambdas below capture them
    DrawRecords(rc.GetVboMan(), GL_POINTS, 1, subset, vertexVbo, indexVbo, range, [&] {
        // Outside a range the counts must agree; inside one the attributes must at least cover it.
        if (normals) range ? CheckCovers(last, normals->size()) : CheckSize(points.size(), normals->size());
        if (colors) range ? CheckCovers(last, colors->size()) : CheckSize(points.size(), colors->size());
        Records records(normals.has_value(), colors.has_value(), false, last - first);
        for (std::size_t i = first; i < last; ++i) {
            auto cursor = records.At(i - first);
            cursor.Xyz(points[i]);
            if (normals) cursor.Xyz((*normals)[i]);
            if (colors) cursor.Rgba((*colors)[i]);
        }
        return records;
    });
}

// Line records 2i and 2i + 1 with the colours that colorOf gives for each end (none when null).
template <class ColorOf>
void DrawLines(const KyvRenderingContext& rc, const std::vector<ON_Line>& lines, std::size_t* colorCount,
               ColorOf colorOf, Subset subset, Holder vertexVbo, Holder indexVbo, const Range& range)
{
    const auto span = Span(range, lines.size());
    const std::size_t first = span.first, last = span.second;  // lambdas below capture them
    const bool coloured = colorCount != nullptr;
    DrawRecords(rc.GetVboMan(), GL_LINES, 2, subset, vertexVbo, indexVbo, range, [&] {
        if (coloured) range ? CheckCovers(last, *colorCount) : CheckSize(lines.size(), *colorCount);
        Records records(false, coloured, false, (last - first) * 2);
        for (std::size_t i = first; i < last; ++i) {
            for (int end = 0; end < 2; ++end) {
                auto cursor = records.At((i - first) * 2 + end);
                cursor.Xyz(end == 0 ? lines[i].from : lines[i].to);
                if (coloured) cursor.Rgba(colorOf(i, end));
            }
        }
        return records;
    });
}

// A line strip through points; a valid holder is drawn over all its records instead, fewer than two points draw
// nothing.
void DrawStrip(KyvVboManager* mgr, const std::vector<ON_3dPoint>& points, Holder vbo)
{
    if (!(vbo && vbo->IsValid()) && points.size() < 2) return;
    DrawRecords(mgr, GL_LINE_STRIP, 1, boost::none, vbo, boost::none, boost::none, [&] {
        Records records(false, false, false, points.size());
        for (std::size_t i = 0; i < points.size(); ++i) records.At(i).Xyz(points[i]);
        return records;
    });
}

}  // namespace

void KyvRenderingContext::DrawMesh(const KyaMeshPrimitive* mesh, Subset triangles, Holder vertexVbo, Holder indexVbo,
                                   const Range& range) const
{
    if (m_skipDrawing) return;
    if (!vertexVbo || !vertexVbo->IsValid()) {
        if (!mesh) return;
        const auto vertices = mesh->GetVertexArray();
        const auto faces = mesh->GetVertexIndexArray();
        if (!vertices || vertices->empty() || !faces || faces->empty()) return;
    }
    const bool indexed = vertexVbo.has_value();
    DrawRecords(GetVboMan(), GL_TRIANGLES, 3, triangles, vertexVbo, indexVbo, range, [&] {
        const auto vertices = mesh->GetVertexArray();
        const auto faces = mesh->GetVertexIndexArray();
        const auto span = Span(range, faces->size());
        const std::size_t first = span.first, last = span.second;  // lambdas below capture them
        const std::size_t count = last - first;
        const auto normals = mesh->GetNormalArray();
        const auto normalIndex = mesh->GetNormalIndexArray();
        const auto colors = mesh->GetColorArray();
        const auto colorIndex = mesh->GetColorIndexArray();
        const auto uvs = mesh->GetTextureUVArray();
        const auto uvIndex = mesh->GetTextureUVIndexArray();
        const Binding normal = BindingOf(normalIndex, normals != nullptr, first, count);
        const Binding color = BindingOf(colorIndex, colors != nullptr, first, count);
        const bool texture =
            uvs && uvIndex && uvIndex->size() > first && std::min(uvIndex->size() - first, count) == count;
        auto write = [&](Records::Cursor cursor, const CornerKey& key) {
            cursor.Xyz(vertices->at(key.vertex));
            if (normal != Binding::None) cursor.Xyz(normals->at(key.normal));
            if (color != Binding::None) cursor.Rgba(colors->at(key.color));
            if (texture) cursor.Uv(uvs->at(key.uv));
        };
        auto keyOf = [&](std::size_t t, int c) {
            CornerKey key{(*faces)[t].index[c], 0, 0, 0};
            if (normal != Binding::None) key.normal = IndexAt(*normalIndex, normal, t, c);
            if (color != Binding::None) key.color = IndexAt(*colorIndex, color, t, c);
            if (texture) key.uv = (*uvIndex)[t].index[c];
            return key;
        };
        // A buffer to keep holds each distinct corner once, drawn through corner elements; one drawn and dropped
        // holds every corner.
        Records records(normal != Binding::None, color != Binding::None, texture, indexed ? 0 : count * 3);
        if (!indexed) {
            for (std::size_t t = first; t < last; ++t)
                for (int c = 0; c < 3; ++c)
                    write(records.At((t - first) * 3 + static_cast<std::size_t>(c)), keyOf(t, c));
            return records;
        }
        ShareCornerRecords(
            count, [&](std::size_t corner) { return keyOf(first + corner / 3, static_cast<int>(corner % 3)); }, records,
            write);
        return records;
    });
}

void KyvRenderingContext::DrawLineSet(const std::vector<ON_Line>& lines,
                                      const std::vector<std::array<ON_Color, 2>>& colors, Subset subset,
                                      Holder vertexVbo, Holder indexVbo, const Range& range) const
{
    if (m_skipDrawing) return;
    std::size_t count = colors.size();
    DrawLines(
        *this, lines, &count, [&](std::size_t i, int end) { return colors[i][end]; }, subset, vertexVbo, indexVbo,
        range);
}

void KyvRenderingContext::DrawLineSet(const std::vector<ON_Line>& lines,
                                      boost::optional<const std::vector<ON_Color>&> colors, Subset subset,
                                      Holder vertexVbo, Holder indexVbo, const Range& range) const
{
    if (m_skipDrawing) return;
    std::size_t count = colors ? colors->size() : 0;
    DrawLines(
        *this, lines, colors ? &count : nullptr, [&](std::size_t i, int) { return (*colors)[i]; }, subset, vertexVbo,
        indexVbo, range);
}

void KyvRenderingContext::DrawPointSet(const std::vector<ON_3dPoint>& points,
                                       boost::optional<const std::vector<ON_3dVector>&> normals,
                                       boost::optional<const std::vector<ON_Color>&> colors, Subset subset,
                                       Holder vertexVbo, Holder indexVbo, const Range& range) const
{
    DrawPoints(*this, points, normals, colors, subset, vertexVbo, indexVbo, range);
}

void KyvRenderingContext::DrawPointSet(const std::vector<ON_3fPoint>& points,
                                       boost::optional<const std::vector<ON_3fVector>&> normals,
                                       boost::optional<const std::vector<ON_Color>&> colors, Subset subset,
                                       Holder vertexVbo, Holder indexVbo, const Range& range) const
{
    DrawPoints(*this, points, normals, colors, subset, vertexVbo, indexVbo, range);
}

void KyvRenderingContext::DrawPolyline(const std::vector<ON_3dPoint>& points, Holder vbo) const
{
    if (m_skipDrawing) return;
    DrawStrip(GetVboMan(), points, vbo);
}

// Curves and iso-curves are edges and wires: the transparency test that hides faces does not hide them.
bool KyvRenderingContext::DrawCurve(const ON_Curve* curve, double tolerance, Holder vbo) const
{
    if (vbo && vbo->IsValid()) {
        DrawStrip(GetVboMan(), {}, vbo);
        return true;
    }
    if (!curve) return false;
    const KyaNurbsCurve nurbs(tolerance, *curve, 1.0);
    DrawStrip(GetVboMan(), nurbs.GetPolyline(), vbo);
    return true;
}

bool KyvRenderingContext::DrawIsoSurface(const ON_Surface* surface, double tolerance, int count,
                                         boost::optional<std::vector<KyvVboHolder>&> vbos) const
{
    if (vbos && !vbos->empty()) {
        for (KyvVboHolder& holder : *vbos) DrawStrip(GetVboMan(), {}, holder);
        return true;
    }
    if (!surface || count < 2) return false;
    // Sides south, east, north, west; a singular side's iso-curve is a point and is left out.
    bool singular[4];
    for (int side = 0; side < 4; ++side) singular[side] = surface->IsSingular(side);
    bool any = false;
    for (int d = 0; d < 2; ++d) {
        // The stepped parameter's domain is the domain of a curve running across it.
        const std::unique_ptr<ON_Curve> across(surface->IsoCurve(1 - d, 0.5));
        if (!across) continue;
        const ON_Interval domain = across->Domain();
        const double t0 = domain.Min(), step = (domain.Max() - t0) / (count - 1);
        const int start = singular[d == 0 ? 0 : 3] ? 1 : 0;
        const int end = singular[d == 0 ? 2 : 1] ? count - 1 : count;
        for (int i = start; i < end; ++i) {
            const std::unique_ptr<ON_Curve> iso(surface->IsoCurve(d, t0 + i * step));
            if (!iso) continue;
            any = true;
            if (!vbos) {
                DrawCurve(iso.get(), tolerance, boost::none);
                continue;
            }
            KyvVboHolder holder;
            DrawCurve(iso.get(), tolerance, holder);
            if (holder.IsValid()) vbos->push_back(std::move(holder));
        }
    }
    return any;
}

}  // namespace Ky
