#include "StlReader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>

namespace HLRBench {

bool readBinaryStl(std::string const& path, KyHLR::Polygon3D& poly, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    char header[80];
    std::uint32_t count = 0;
    if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4)) {
        error = path + ": too short for a binary STL";
        return false;
    }
    in.seekg(0, std::ios::end);
    auto const size = static_cast<std::uint64_t>(in.tellg());
    if (size < 84 + 50ull * count) {
        error = path + ": holds fewer triangles than its header says";
        return false;
    }
    in.seekg(84);
    std::map<std::tuple<float, float, float>, std::int32_t> welded;
    char record[50];
    for (std::uint32_t i = 0; i < count; ++i) {
        in.read(record, 50);
        KyHLR::Polygon3D::Triangle t;
        for (int c = 0; c < 3; ++c) {
            float v[3];
            std::memcpy(v, record + 12 + 12 * c, 12);
            auto [it, inserted] =
                welded.emplace(std::make_tuple(v[0], v[1], v[2]), static_cast<std::int32_t>(poly.m_vertices.size()));
            if (inserted) poly.m_vertices.emplace_back(v[0], v[1], v[2]);
            t[c] = it->second;
        }
        poly.m_triangles.push_back(t);
    }
    return true;
}

}  // namespace HLRBench
