#include "BallAssembly.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"

namespace {

void WriteBall(const std::filesystem::path& file, int rings)
{
    std::ofstream out(file);
    const int segments = 2 * rings;
    out << "v 0 0 1\n";
    for (int r = 1; r < rings; ++r) {
        const double theta = std::numbers::pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * std::numbers::pi * s / segments;
            out << "v " << std::sin(theta) * std::cos(phi) << ' ' << std::sin(theta) * std::sin(phi) << ' '
                << std::cos(theta) << '\n';
        }
    }
    out << "v 0 0 -1\n";
    // OBJ indices count from 1: the north pole, the rings' vertices, the south pole.
    const auto at = [&](int ring, int s) { return 2 + (ring - 1) * segments + (s % segments); };
    const int south = 2 + (rings - 1) * segments;
    for (int s = 0; s < segments; ++s) out << "f 1 " << at(1, s) << ' ' << at(1, s + 1) << '\n';
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            out << "f " << at(r, s) << ' ' << at(r + 1, s) << ' ' << at(r + 1, s + 1) << '\n';
            out << "f " << at(r, s) << ' ' << at(r + 1, s + 1) << ' ' << at(r, s + 1) << '\n';
        }
    for (int s = 0; s < segments; ++s)
        out << "f " << south << ' ' << at(rings - 1, s + 1) << ' ' << at(rings - 1, s) << '\n';
}

}  // namespace

BallAssembly WriteBallAssembly(const std::filesystem::path& folder, int count, int rings, double spacing)
{
    const std::filesystem::path ball = folder / "ball.obj";
    WriteBall(ball, rings);
    auto entry = std::make_shared<PartsAssy>();
    entry->m_id = L"parts1";
    entry->m_name = L"Ball";
    entry->m_file = ball.wstring();
    C3DPlaceDataList records;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        auto placed = std::make_shared<C3DPlaceData_Instance>();
        placed->m_partsId = L"parts1";
        placed->m_instanceId = L"instance" + std::to_wstring(i + 1);
        placed->m_xform = ON_Xform::TranslationTransformation(spacing * (i % side), spacing * (i / side), 0.0);
        placed->m_pPartsAssy = entry;
        records.push_back(placed);
    }
    const BallAssembly pair{folder / "PartsList.csv", folder / "PlaceInfo.csv"};
    WritePartsListFile(pair.partsList.wstring(), records, {}, false);
    WritePlaceInfoFile(pair.placeInfo.wstring(), records);
    return pair;
}
