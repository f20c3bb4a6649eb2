/*
 * Turns a grid of occupied cells into blocky surface meshes, one per segment label. Cells are
 * sorted so that neighbours can be found by binary search, and a face is dropped when the cell
 * behind it is occupied and has the same label. The cell corners are then merged into one vertex
 * list, which the meshes share, and the remaining faces become triangles indexing it. The parallel
 * loops write only to elements belonging to their own index, so they need no locks.
 */
#include "kygeometry/PointGridMesh.h"

#include <KyaMeshPrimitive.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>
#include <kymodel/KymPointSetGrid.h>
#include <ppl.h>
#include "kyfoundation/ParallelPolicy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace Ky {

namespace {

using Cell = std::array<int, 3>;
constexpr std::size_t kSortChunk = 2048;

// index keeps the point's place in the grid's arrays, because sorting moves cells away from their
// segments and colours.
struct Record {
    Cell cell;
    std::size_t index;
};

struct Corner {
    Cell key;
    ON_Color color;
};

// Corner indices of the two triangles of each face, in direction order x-, x+, y-, y+, z-, z+.
constexpr int kFaces[6][2][3] = {{{0, 4, 6}, {0, 6, 2}}, {{1, 3, 7}, {1, 7, 5}}, {{0, 1, 5}, {0, 5, 4}},
                                 {{2, 6, 7}, {2, 7, 3}}, {{0, 2, 3}, {0, 3, 1}}, {{4, 5, 7}, {4, 7, 6}}};

// Bits 0, 1 and 2 of j step along x, y and z: corner 5 of cell (2, 3, 4) is (3, 3, 5). Touching
// cells produce equal keys, which is how they come to share vertices.
Cell CornerKey(const Cell& c, int j)
{
    return {c[0] + (j & 1), c[1] + ((j >> 1) & 1), c[2] + ((j >> 2) & 1)};
}

}  // namespace

std::vector<std::pair<unsigned short, boost::intrusive_ptr<KymMesh>>> KyaConvertPointSetGridToMesh(
    boost::intrusive_ptr<const KymPointSetGrid> grid)
{
    std::vector<std::pair<unsigned short, boost::intrusive_ptr<KymMesh>>> result;
    if (!grid || grid->GetPoints().empty() || !grid->GetModel()) return result;

    const auto cells = grid->GetGrids();
    const long n = static_cast<long>(cells.size());
    std::vector<Record> records(cells.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(cells.size(), Ky::Parallel::kCopyUnits))
    for (long i = 0; i < n; ++i) records[i] = {cells[i], static_cast<std::size_t>(i)};
    const auto byCell = [](const Record& a, const Record& b) { return a.cell < b.cell; };
    // Points of one cell in point order, whichever sort runs: the first of them gives the cell its segment.
    concurrency::parallel_buffered_sort(
        records.begin(), records.end(),
        [&byCell](const Record& a, const Record& b) { return byCell(a, b) || (a.cell == b.cell && a.index < b.index); },
        kSortChunk);

    const auto& segments = grid->GetSegments();
    const auto& colors = grid->GetColors();
    // Segments and colours are read per cell only when there is exactly one for each cell;
    // otherwise a single value serves the whole result.
    const bool segmented = segments.size() == cells.size();
    const bool colored = colors.size() == cells.size();

    // Bit k of a mask is set when face k is hidden by a neighbour.
    std::vector<std::uint8_t> masks(records.size(), 0);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(records.size(), Ky::Parallel::kHeavyUnits))
    for (long r = 0; r < n; ++r) {
        for (int k = 0; k < 6; ++k) {
            Cell c = records[r].cell;
            // k / 2 is the axis and an odd k the plus side, in the order of kFaces: k = 3 looks at
            // y + 1.
            c[k / 2] += (k & 1) ? 1 : -1;
            // byCell ignores the index, so the search lands on the first record of the cell.
            const auto it = std::lower_bound(records.begin(), records.end(), Record{c, 0}, byCell);
            if (it == records.end() || it->cell != c) continue;
            // Where two segments touch, both cells keep their face, so each segment's mesh has its
            // own boundary there.
            if (segmented && segments[it->index] != segments[records[r].index]) continue;
            masks[r] |= std::uint8_t(1u << k);
        }
    }

    std::vector<Corner> corners(records.size() * 8);
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(records.size(), Ky::Parallel::kLightUnits))
    for (long r = 0; r < n; ++r) {
        const ON_Color color = colored ? colors[records[r].index] : ON_Color(0u);
        for (int j = 0; j < 8; ++j) corners[r * 8 + j] = {CornerKey(records[r].cell, j), color};
    }
    concurrency::parallel_buffered_sort(
        corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.key < b.key; }, kSortChunk);
    std::vector<Cell> keys;
    std::vector<ON_Color> meanColors;
    // Each run of equal keys becomes one vertex with the mean colour, rounded down: red 255 and 0
    // give 127. Two cells side by side have 16 corners but 12 keys, 4 of them averaged over two
    // colours. The keys come out sorted, as the corner lookup below requires.
    for (std::size_t i = 0; i < corners.size();) {
        std::size_t j = i;
        unsigned sum[4] = {0, 0, 0, 0};
        for (; j < corners.size() && corners[j].key == corners[i].key; ++j) {
            sum[0] += unsigned(corners[j].color.Red());
            sum[1] += unsigned(corners[j].color.Green());
            sum[2] += unsigned(corners[j].color.Blue());
            sum[3] += unsigned(corners[j].color.Alpha());
        }
        const unsigned count = unsigned(j - i);
        ON_Color mean;
        mean.SetRGBA(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count), int(sum[3] / count));
        keys.push_back(corners[i].key);
        meanColors.push_back(mean);
        i = j;
    }
    corners = {};

    const auto& axes = grid->GetGridAxis();
    // Cell coordinates name cell centres, so the corner lattice starts half a step back along each
    // axis; cell (0, 0, 0) reaches half an axis to either side of the origin.
    const ON_3dPoint base = grid->GetGridOrigin() - 0.5 * (axes[0] + axes[1] + axes[2]);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>(keys.size());
    const long nv = static_cast<long>(keys.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(keys.size(), Ky::Parallel::kCopyUnits))
    for (long v = 0; v < nv; ++v)
        (*vertices)[v] =
            base + double(keys[v][0]) * axes[0] + double(keys[v][1]) * axes[1] + double(keys[v][2]) * axes[2];
    std::shared_ptr<std::vector<ON_Color>> colorArray;
    if (colored) colorArray = std::make_shared<std::vector<ON_Color>>(std::move(meanColors));

    const unsigned short unsegmentedLabel = segments.empty() ? 0 : segments.front();
    // Twelve fixed slots per cell, for six faces of two triangles, spare the threads a shared
    // counter. Cell 2, face 3, second triangle is slot 2 * 12 + 3 * 2 + 1 = 31, and 31 / 12 leads
    // back to cell 2.
    std::vector<KyaMeshPrimitive::TriangleIndex> slots(records.size() * 12);
    // These are bytes because vector<bool> packs its bits, and threads writing neighbouring flags
    // would race.
    std::vector<std::uint8_t> filled(records.size() * 12, 0);
    std::vector<unsigned short> labels(records.size());
#pragma omp parallel for schedule(static) if (Ky::Parallel::Worth(records.size(), Ky::Parallel::kHeavyUnits))
    for (long r = 0; r < n; ++r) {
        labels[r] = segmented ? segments[records[r].index] : unsegmentedLabel;
        std::size_t corner[8];
        // The lookup finds an exact match, since keys was built from these same corners.
        for (int j = 0; j < 8; ++j)
            corner[j] =
                std::size_t(std::lower_bound(keys.begin(), keys.end(), CornerKey(records[r].cell, j)) - keys.begin());
        for (int k = 0; k < 6; ++k) {
            if (masks[r] >> k & 1) continue;
            for (int t = 0; t < 2; ++t) {
                auto& slot = slots[r * 12 + k * 2 + t];
                for (int c = 0; c < 3; ++c) slot.index[c] = corner[kFaces[k][t][c]];
                filled[r * 12 + k * 2 + t] = 1;
            }
        }
    }

    // The ordered map yields the meshes in ascending label order, and a label with no visible face
    // gets no mesh.
    std::map<unsigned short, std::vector<KyaMeshPrimitive::TriangleIndex>> byLabel;
    for (std::size_t s = 0; s < slots.size(); ++s)
        if (filled[s]) byLabel[labels[s / 12]].push_back(slots[s]);

    KymModel* model = grid->GetModel();
    for (auto& [label, triangles] : byLabel) {
        auto mesh = model->Create<KymMesh>();
        mesh->SetColor(grid->GetColor());
        boost::intrusive_ptr<KyaMesh> primitive(new KyaMesh());
        primitive->SetVertexArray(vertices);
        if (colorArray) {
            primitive->SetColorArray(colorArray);
            // Colours run parallel to the vertices, so the triangles serve as colour indices too.
            // This copy has to be taken before triangles is moved from below.
            primitive->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(triangles));
        } else if (!colors.empty()) {
            // Colours that do not match the cells one to one cannot be averaged at the corners, so
            // the first one colours the whole mesh.
            mesh->SetColor(colors.front());
        }
        primitive->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(std::move(triangles)));
        mesh->SetPrimitive(primitive);
        result.emplace_back(label, mesh);
    }
    return result;
}

}  // namespace Ky
