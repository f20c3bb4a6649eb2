#include "kyexchange/KyxStlImporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "StlFacet.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/HugePages.h"
#include "kywin32/Utf16.h"
#include "ppl.h"
#include "tbb/blocked_range.h"
#include "tbb/parallel_for.h"
#include "windows.h"

namespace Ky {

namespace {

// A float's sort key: the order of the values, 0.0 and -0.0 one key, NaNs after everything.
constexpr std::uint32_t kNaNKey = 0xFFFFFFFFu;

std::uint32_t SortKey(const unsigned char* p)
{
    const float f = Stl::GetFloat(p);
    if (f != f) return kNaNKey;
    if (f == 0.0f) return 0x80000000u;
    const std::uint32_t bits = Stl::GetUint32(p);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// A corner's point as three sort keys; a point with a NaN key welds with nothing.
struct PointKey {
    std::uint32_t k[3];
    bool HasNaN() const { return k[0] == kNaNKey || k[1] == kNaNKey || k[2] == kNaNKey; }
    bool operator==(const PointKey& o) const { return k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2]; }
    // Every key bit reaches the low bits that pick the slot (fmix64 over the three keys).
    std::uint64_t Hash() const
    {
        std::uint64_t h = (static_cast<std::uint64_t>(k[0]) << 32 | k[1]) ^ static_cast<std::uint64_t>(k[2]) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
};

const unsigned char* CornerBytes(const unsigned char* records, size_t corner)
{
    return records + (corner / 3) * Stl::kRecordSize + 12 + 12 * (corner % 3);
}

PointKey KeyOf(const unsigned char* p) { return {{SortKey(p), SortKey(p + 4), SortKey(p + 8)}}; }

// A distinct point: its key and the first corner that has it (corners with a NaN are each their own point).
template <class Corner>
struct DistinctPoint {
    PointKey key;
    Corner corner;
    // The points' order: by x, then y, then z, NaNs last; points with NaNs by their corner.
    bool operator<(const DistinctPoint& o) const
    {
        for (int i = 0; i < 3; ++i)
            if (key.k[i] != o.key.k[i]) return key.k[i] < o.key.k[i];
        return corner < o.corner;
    }
};

// The distinct points of the corners, in order of first appearance, and each corner's point number. Open
// addressing over point numbers, at most half full; a corner usually meets its point again a few triangles
// later, while its slot is still in the cache.
template <class Corner>
void NumberDistinctPoints(const unsigned char* records, size_t corners, std::vector<DistinctPoint<Corner>>& points,
                          std::unique_ptr<Corner[]>& numbers)
{
    size_t capacity = 1024;
    // A closed mesh has about half as many points as triangles.
    while (capacity < corners / 3) capacity *= 2;
    auto slots = NewOnHugePages<Corner>(capacity);
    std::fill(slots.get(), slots.get() + capacity, Corner{0});
    size_t mask = capacity - 1;
    points.reserve(capacity / 2);
    AdviseHugePages(points.data(), capacity / 2 * sizeof(points[0]));
    numbers = NewOnHugePages<Corner>(corners);
    for (size_t c = 0; c < corners; ++c) {
        const PointKey key = KeyOf(CornerBytes(records, c));
        if (key.HasNaN()) {
            numbers[c] = static_cast<Corner>(points.size());
            points.push_back({key, static_cast<Corner>(c)});
            continue;
        }
        size_t slot = key.Hash() & mask;
        for (;;) {
            const Corner entry = slots[slot];
            if (entry == 0) {
                numbers[c] = static_cast<Corner>(points.size());
                points.push_back({key, static_cast<Corner>(c)});
                slots[slot] = static_cast<Corner>(points.size());
                break;
            }
            if (points[entry - 1].key == key) {
                numbers[c] = entry - 1;
                break;
            }
            slot = (slot + 1) & mask;
        }
        if (2 * points.size() > capacity) {
            capacity *= 2;
            mask = capacity - 1;
            slots = NewOnHugePages<Corner>(capacity);
            std::fill(slots.get(), slots.get() + capacity, Corner{0});
            for (size_t i = 0; i < points.size(); ++i) {
                if (points[i].key.HasNaN()) continue;
                size_t s = points[i].key.Hash() & mask;
                while (slots[s] != 0) s = (s + 1) & mask;
                slots[s] = static_cast<Corner>(i + 1);
            }
        }
    }
}

struct MeshArrays {
    std::shared_ptr<KyaMeshPrimitive::VertexArray> vertices = std::make_shared<KyaMeshPrimitive::VertexArray>();
    std::shared_ptr<KyaMeshPrimitive::TriangleArray> triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
    std::shared_ptr<KyaMeshPrimitive::NormalArray> normals = std::make_shared<KyaMeshPrimitive::NormalArray>();
    std::shared_ptr<KyaMeshPrimitive::IndexArray> normalIndices =
        std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>());

    std::vector<size_t>& PerTriangle() { return boost::get<std::vector<size_t>>(*normalIndices); }
    void AppendTo(std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
    {
        boost::intrusive_ptr<KyaMesh> mesh(new KyaMesh);
        mesh->SetVertexArray(vertices);
        mesh->SetVertexIndexArray(triangles);
        mesh->SetNormalArray(normals);
        mesh->SetNormalIndexArray(normalIndices);
        meshes.push_back(mesh);
    }
};

template <class Corner>
void Weld(const unsigned char* records, size_t n, MeshArrays& mesh)
{
    const size_t corners = 3 * n;
    auto& normals = *mesh.normals;
    auto& normalIndices = mesh.PerTriangle();
    // The normals are copied while the points are numbered.
    auto copying = concurrency::create_task([&] {
        ResizeOnHugePages(normals, n);
        ResizeOnHugePages(normalIndices, n);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 1 << 14), [&](const tbb::blocked_range<size_t>& range) {
            for (size_t i = range.begin(); i < range.end(); ++i) {
                const unsigned char* p = records + i * Stl::kRecordSize;
                normals[i] = ON_3dVector(Stl::GetFloat(p), Stl::GetFloat(p + 4), Stl::GetFloat(p + 8));
                normalIndices[i] = i;
            }
        });
    });
    std::vector<DistinctPoint<Corner>> points;
    std::unique_ptr<Corner[]> numbers;
    NumberDistinctPoints(records, corners, points, numbers);

    // Points in coordinate order: the rank of each distinct point.
    std::vector<DistinctPoint<Corner>> sorted;
    ResizeOnHugePages(sorted, points.size());
    auto rank = NewOnHugePages<Corner>(points.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, points.size(), 1 << 14),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t i = range.begin(); i < range.end(); ++i)
                              sorted[i] = {points[i].key, static_cast<Corner>(i)};
                      });
    concurrency::parallel_buffered_sort(sorted.begin(), sorted.end(), std::less<>(), 2048);
    auto& vertices = *mesh.vertices;
    ResizeOnHugePages(vertices, sorted.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, sorted.size(), 1 << 14),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t i = range.begin(); i < range.end(); ++i) {
                              const Corner distinct = sorted[i].corner;
                              rank[distinct] = static_cast<Corner>(i);
                              const unsigned char* p = CornerBytes(records, points[distinct].corner);
                              vertices[i] = ON_3dPoint(Stl::GetFloat(p), Stl::GetFloat(p + 4), Stl::GetFloat(p + 8));
                          }
                      });
    auto& triangles = *mesh.triangles;
    ResizeOnHugePages(triangles, n);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 1 << 14), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t t = range.begin(); t < range.end(); ++t)
            for (size_t c = 0; c < 3; ++c) triangles[t].index[c] = rank[numbers[3 * t + c]];
    });
    copying.wait();
}

// ASCII reading --------------------------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && StartsWithNoCase(text, word);
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    // The next line without its LF and a CR before it; false at the end of the text.
    bool Next(std::string_view& line)
    {
        if (m_position >= m_text.size()) return false;
        const size_t end = m_text.find('\n', m_position);
        const size_t stop = end == std::string_view::npos ? m_text.size() : end;
        line = m_text.substr(m_position, stop - m_position);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_position = end == std::string_view::npos ? m_text.size() : end + 1;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

std::string_view TrimLeft(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    return line.substr(i);
}

// Blank-separated words of one line.
class Words {
public:
    explicit Words(std::string_view line) : m_line(line) {}
    std::string_view Next()
    {
        while (m_position < m_line.size() && IsSpace(m_line[m_position])) ++m_position;
        const size_t start = m_position;
        while (m_position < m_line.size() && !IsSpace(m_line[m_position])) ++m_position;
        return m_line.substr(start, m_position - start);
    }
    // A number as the stream reads it, in the classic format; one that cannot be read is 0.
    double Number()
    {
        std::string_view word = Next();
        if (!word.empty() && word[0] == '+') word.remove_prefix(1);
        double value = 0.0;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        // The stream reads no "inf" or "nan"; neither may reach the point map's ordering.
        if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
        return value;
    }

private:
    std::string_view m_line;
    size_t m_position = 0;
};

using PointMap = std::map<std::tuple<double, double, double>, size_t>;

bool ReadVertex(LineReader& lines, MeshArrays& mesh, PointMap& map, size_t& index)
{
    std::string_view line;
    if (!lines.Next(line)) return false;
    Words words(line);
    if (!EqualsNoCase(words.Next(), "vertex")) return false;
    const double x = words.Number(), y = words.Number(), z = words.Number();
    const auto [it, inserted] = map.emplace(std::make_tuple(x, y, z), mesh.vertices->size());
    if (inserted) mesh.vertices->emplace_back(x, y, z);
    index = it->second;
    return true;
}

bool ReadLinePrefix(LineReader& lines, std::string_view prefix)
{
    std::string_view line;
    return lines.Next(line) && StartsWithNoCase(TrimLeft(line), prefix);
}

// One solid after its "solid" line, up to and with its "endsolid" line.
bool ReadSolid(LineReader& lines, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    MeshArrays mesh;
    PointMap map;
    for (;;) {
        std::string_view line;
        if (!lines.Next(line)) return false;
        Words words(line);
        const std::string_view first = words.Next();
        if (StartsWithNoCase(first, "endsolid")) {
            mesh.AppendTo(meshes);
            return true;
        }
        if (!EqualsNoCase(first, "facet") || !EqualsNoCase(words.Next(), "normal")) return false;
        ON_3dVector normal;
        normal.x = words.Number();
        normal.y = words.Number();
        normal.z = words.Number();
        normal.Unitize();
        if (!ReadLinePrefix(lines, "outer loop")) return false;
        KyaMeshPrimitive::TriangleIndex triangle{};
        for (size_t& corner : triangle.index)
            if (!ReadVertex(lines, mesh, map, corner)) return false;
        if (!ReadLinePrefix(lines, "endloop") || !ReadLinePrefix(lines, "endfacet")) return false;
        mesh.PerTriangle().push_back(mesh.normals->size());
        mesh.normals->push_back(normal);
        mesh.triangles->push_back(triangle);
    }
}

std::string ReadWholeFile(FILE* fp)
{
    std::string text;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

bool KyxStlImporter::ImportSTL(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    try {
        return TryToReadSTLAsBinary(path, meshes) || TryToReadSTLAsAscii(path, meshes);
    } catch (...) {
        return false;
    }
}

bool KyxStlImporter::TryToReadSTLAsBinary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    if (!path) throw std::runtime_error("cannot open STL file.");
    auto file = BinaryFile::Open(kywin32::ToFsPath(path), BinaryFile::Mode::Read);
    const std::uint64_t size = BinaryFile::Size(file);
    if (size < Stl::kPreambleSize) return false;
    unsigned char preamble[Stl::kPreambleSize];
    BinaryFile::Read(file, preamble, sizeof preamble);
    const std::uint64_t n = Stl::GetUint32(preamble + Stl::kHeaderSize);
    if (size != Stl::kPreambleSize + Stl::kRecordSize * n) return false;
    MeshArrays mesh;
    if (n > 0) {
        auto records = NewOnHugePages<unsigned char>(Stl::kRecordSize * n);
        BinaryFile::Read(file, records.get(), Stl::kRecordSize * n);
        if (3 * n <= std::numeric_limits<std::uint32_t>::max())
            Weld<std::uint32_t>(records.get(), static_cast<size_t>(n), mesh);
        else
            Weld<std::uint64_t>(records.get(), static_cast<size_t>(n), mesh);
    }
    mesh.AppendTo(meshes);
    return true;
}

bool KyxStlImporter::TryToReadSTLAsAscii(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    FILE* fp = path ? _wfopen(path, L"rb") : nullptr;
    if (!fp) throw std::runtime_error("cannot open STL file.");
    const std::string text = ReadWholeFile(fp);
    const bool readError = std::ferror(fp) != 0;
    std::fclose(fp);
    if (readError) return false;
    LineReader lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const std::string_view start = TrimLeft(line);
        // Blank lines between solids (and after the last) are skipped; inside a solid they fail.
        if (start.empty()) continue;
        if (!StartsWithNoCase(start, "solid")) return false;
        if (!ReadSolid(lines, meshes)) return false;
    }
    return true;
}

}  // namespace Ky
