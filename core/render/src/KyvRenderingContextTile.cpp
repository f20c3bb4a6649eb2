// Tile grids over a limited plane: the tiles as triangles, the outline of a set of tiles as lines.
#include <GL/glew.h>

#include "kyrender/KyvRenderingContext.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "kyfoundation/ParallelPolicy.h"
#include "kyrender/KyuLimitPlane.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace {

using List = boost::optional<const std::vector<CPoint>&>;
using Holder = boost::optional<KyvVboHolder&>;

// The (cx + 1) x (cy + 1) corners, row by row from the plane's (-w/2, -h/2) corner.
std::vector<float> GridPoints(const KyuLimitPlane& plane, const CSize& tiles)
{
    // One more corner than tiles in both directions: 4 x 2 tiles have 5 x 3 corners and 45 floats.
    // Both tile counts must be positive, since the steps below divide by them; DrawGrid sees to
    // that.
    const int W = tiles.cx + 1, rows = tiles.cy + 1;
    const ON_3dPoint corner = plane.PointAt(-plane.Width() * 0.5, -plane.Height() * 0.5);
    const ON_3dVector dx = plane.xaxis * (plane.Width() / tiles.cx);
    const ON_3dVector dy = plane.yaxis * (plane.Height() / tiles.cy);
    // Sized in full beforehand, so that parallel rows write to separate ranges and nothing
    // reallocates.
    std::vector<float> points(static_cast<std::size_t>(W) * rows * 3);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(static_cast <std::size_t>(rows), 128))
    for (int r = 0; r < rows; ++r) {
        // Computed from the corner and not from the previous row, which lets rows run in any order
        // and keeps rounding errors from adding up across them.
        ON_3dPoint p = corner + dy * r;
        float* out = points.data() + static_cast<std::size_t>(r) * W * 3;
        for (int c = 0; c < W; ++c) {
            *out++ = static_cast<float>(p.x);
            *out++ = static_cast<float>(p.y);
            *out++ = static_cast<float>(p.z);
            p += dx;
        }
    }
    return points;
}

// A missing list means the whole grid, an empty one no tiles.
std::vector<unsigned int> TileIndices(const CSize& tiles, List list)
{
    const unsigned int W = static_cast<unsigned int>(tiles.cx) + 1;
    std::vector<unsigned int> indices;
    auto add = [&](int x, int y) {
        // With 4 tiles across, W is 5 and tile (1, 2) starts at corner 11. Its triangles are 11,
        // 12, 17 and 11, 17, 16, both turning the same way.
        const unsigned int b = W * static_cast<unsigned int>(y) + static_cast<unsigned int>(x);
        indices.insert(indices.end(), {b, b + 1, b + W + 1, b, b + W + 1, b + W});
    };
    if (list) {
        indices.reserve(list->size() * 6);
        for (const CPoint& t : *list) add(t.x, t.y);
    } else {
        indices.reserve(static_cast<std::size_t>(tiles.cx) * tiles.cy * 6);
        for (int y = 0; y < tiles.cy; ++y)
            for (int x = 0; x < tiles.cx; ++x) add(x, y);
    }
    return indices;
}

// Each tile toggles its four edges, so edges shared by two listed tiles cancel and the outline remains.
std::vector<unsigned int> BorderIndices(const CSize& tiles, const std::vector<CPoint>& list)
{
    const std::size_t W = static_cast<std::size_t>(tiles.cx) + 1;
    const std::size_t count = W * (static_cast<std::size_t>(tiles.cy) + 1);
    std::vector<unsigned char> flags(count, 0);
    for (const CPoint& t : list) {
        const std::size_t b = W * static_cast<std::size_t>(t.y) + static_cast<std::size_t>(t.x);
        // Bit 1 stands for the edge from a corner to the next in its row, bit 2 for the edge to
        // the corner one row on. With 4 tiles across, tiles (0, 0) and (1, 0) toggle bit 2 of
        // corner 1 twice, so their common edge goes and six remain. A tile listed twice cancels
        // itself, so the list must hold no duplicates.
        flags[b] ^= 3;
        flags[b + 1] ^= 2;
        flags[b + W] ^= 1;
    }
    std::vector<unsigned int> indices;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<unsigned int>(i);
        if (flags[i] & 1) indices.insert(indices.end(), {at, at + 1});
        if (flags[i] & 2) indices.insert(indices.end(), {at, at + static_cast<unsigned int>(W)});
    }
    return indices;
}

void DrawGrid(KyvVboManager* mgr, const KyuLimitPlane& plane, const CSize& tiles, List list, Holder vertexVbo,
              Holder indexVbo, bool border)
{
    if (!mgr) throw std::runtime_error("not drawing");
    if (border && !list) throw std::runtime_error("invalid tile");
    // A tile off the grid would index points past it: the whole list is refused before anything is built.
    if (list)
        for (const CPoint& t : *list)
            if (t.x < 0 || t.y < 0 || t.x >= tiles.cx || t.y >= tiles.cy) throw std::runtime_error("invalid tile");
    if (tiles.cx <= 0 || tiles.cy <= 0) return;
    // Counted in 64 bits because indices are unsigned int: 65535 x 65535 tiles have 4294967296
    // corners, one more than the largest unsigned int.
    const std::uint64_t points =
        (static_cast<std::uint64_t>(tiles.cx) + 1) * (static_cast<std::uint64_t>(tiles.cy) + 1);
    if (points > std::numeric_limits<unsigned int>::max()) throw std::runtime_error("invalid tile");

    KyvVboHolder* vertex = vertexVbo ? vertexVbo.get_ptr() : nullptr;
    // Lives until the function ends because, without a vertex holder, the draw reads the points
    // through a pointer into this vector.
    std::vector<float> records;
    const KyvVboHeader header({{GL_VERTEX_ARRAY, GL_FLOAT, 3}}, points);
    // A valid buffer is used without comparing it with the plane or the tile counts, so the caller
    // must drop it when either changes.
    if (!vertex || !vertex->IsValid()) {
        records = GridPoints(plane, tiles);
        if (vertex) *vertex = VboUtils::CreateVertexVbo(mgr, header, records.data());
    }
    const unsigned int mode = border ? GL_LINES : GL_TRIANGLES;
    auto draw = [&](const auto& indexSide) {
        if (vertex)
            VboUtils::Draw(mgr, mode, *vertex, indexSide);
        else
            VboUtils::Draw(mgr, mode, VboUtils::ClientArrays(&header, records.data()), indexSide);
    };
    // Checked before any indices are built, which saves that work on repeated draws. The buffer's
    // contents are not compared with the list or the mode, so a new list needs a fresh holder.
    if (indexVbo && indexVbo->IsValid()) return draw(*indexVbo);
    if (list && list->empty()) return;
    const std::vector<unsigned int> indices = border ? BorderIndices(tiles, *list) : TileIndices(tiles, list);
    // A border can come out empty from a list that is not, when its edges cancel.
    if (indices.empty()) return;
    if (indexVbo) {
        *indexVbo = VboUtils::CreateIndexVbo(mgr, indices);
        return draw(*indexVbo);
    }
    draw(indices);
}

}  // namespace

void KyvRenderingContext::DrawTile(const KyuLimitPlane& plane, const CSize& tiles, List list, Holder vertexVbo,
                                   Holder indexVbo) const
{
    // The flag comes from the material set last, through TransparencyTest.
    if (m_skipDrawing) return;
    DrawGrid(GetVboMan(), plane, tiles, list, vertexVbo, indexVbo, false);
}

// The vertex holder can be shared with DrawTile for the same plane and tile counts, as the corners
// are the same. The index holder cannot: it stores line pairs here and triangles there.
void KyvRenderingContext::DrawTileBorder(const KyuLimitPlane& plane, const CSize& tiles,
                                         const std::vector<CPoint>& list, Holder vertexVbo, Holder indexVbo) const
{
    DrawGrid(GetVboMan(), plane, tiles, List(list), vertexVbo, indexVbo, true);
}

}  // namespace Ky
