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
#include <type_traits>
#include <vector>

#include "StlFacet.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/HugePages.h"
#include "kyfoundation/Strings.h"
#include "kywin32/Utf16.h"
#include "ppl.h"
#include "tbb/blocked_range.h"
#include "tbb/parallel_for.h"
#include "windows.h"

namespace Ky {

namespace {

// n uninitialized elements; their pages are advised before the caller writes them.
template <class T>
std::unique_ptr<T[]> NewOnHugePages(size_t n)
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    std::unique_ptr<T[]> p(new T[n]);
    AdviseHugePages(p.get(), n * sizeof(T));
    return p;
}

// An empty vector sized to n value-initialized elements on advised pages.
template <class T>
void ResizeOnHugePages(std::vector<T>& v, size_t n)
{
    ReserveInHugePages(v, n);
    v.resize(n);
}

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
        std::uint64_t h =
            (static_cast<std::uint64_t>(k[0]) << 32 | k[1]) ^ static_cast<std::uint64_t>(k[2]) * 0x9E3779B97F4A7C15ull;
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

PointKey KeyOf(const unsigned char* p)
{
    return {{SortKey(p), SortKey(p + 4), SortKey(p + 8)}};
}

// A corner's key with, first, the corner, and after numbering, its point's number within its partition.
template <class Corner>
struct KeyedCorner {
    PointKey key;
    Corner corner;
};

// A distinct point in coordinate order: by x, then y, then z, a NaN after every number; points with NaNs (each a
// corner of its own) by their number, which follows their corners' order.
template <class Corner>
struct SortedPoint {
    PointKey key;
    Corner number;
    bool operator<(const SortedPoint& o) const
    {
        for (int i = 0; i < 3; ++i)
            if (key.k[i] != o.key.k[i]) return key.k[i] < o.key.k[i];
        return number < o.number;
    }
};

// Numbers the distinct points of the corners. The corners are split by hash into partitions small enough for a
// processor's cache, each numbered on its own (open addressing, at most half full) in corner order; a point's
// number is its partition's base plus its number there. Giving every corner its point's number replays the split.
template <class Corner>
class PointNumbering {
public:
    PointNumbering(const unsigned char* records, size_t n) : m_records(records), m_triangles(n)
    {
        const size_t corners = 3 * n;
        m_partitionBits = corners < (size_t{1} << 16) ? 0 : 6;
        const size_t partitions = size_t{1} << m_partitionBits;
        m_chunks = std::max<size_t>(1, std::min<size_t>(256, n / 8192));
        m_starts.assign(m_chunks * partitions, 0);
        m_partitionOf = NewOnHugePages<std::uint8_t>(corners);
        // Corners per chunk and partition, then where each chunk's corners of each partition begin.
        tbb::parallel_for(size_t{0}, m_chunks, [&](size_t chunk) {
            size_t* count = &m_starts[chunk * partitions];
            ForCorners(chunk, [&](size_t c, const PointKey& key) {
                const std::uint8_t p = Partition(key);
                m_partitionOf[c] = p;
                ++count[p];
            });
        });
        m_partitionStart.assign(partitions + 1, 0);
        size_t position = 0;
        for (size_t p = 0; p < partitions; ++p) {
            m_partitionStart[p] = position;
            for (size_t chunk = 0; chunk < m_chunks; ++chunk) {
                const size_t count = m_starts[chunk * partitions + p];
                m_starts[chunk * partitions + p] = position;
                position += count;
            }
        }
        m_partitionStart[partitions] = position;
        m_entries = NewOnHugePages<KeyedCorner<Corner>>(corners);
        tbb::parallel_for(size_t{0}, m_chunks, [&](size_t chunk) {
            std::vector<size_t> at(m_starts.begin() + static_cast<std::ptrdiff_t>(chunk * partitions),
                                   m_starts.begin() + static_cast<std::ptrdiff_t>((chunk + 1) * partitions));
            ForCorners(chunk, [&](size_t c, const PointKey& key) {
                m_entries[at[m_partitionOf[c]]++] = {key, static_cast<Corner>(c)};
            });
        });
        m_base.assign(partitions + 1, 0);
        m_points.resize(partitions);
        tbb::parallel_for(size_t{0}, partitions, [&](size_t p) { m_base[p + 1] = NumberPartition(p); });
        for (size_t p = 0; p < partitions; ++p) m_base[p + 1] += m_base[p];
    }

    size_t PointCount() const { return m_base.back(); }

    // Every distinct point's key and first corner, by number.
    void Points(SortedPoint<Corner>* sorted, Corner* firstCorner) const
    {
        tbb::parallel_for(size_t{0}, m_points.size(), [&](size_t p) {
            for (size_t k = 0; k < m_points[p].size(); ++k) {
                const Corner number = static_cast<Corner>(m_base[p] + k);
                sorted[number] = {m_points[p][k].key, number};
                firstCorner[number] = m_points[p][k].corner;
            }
        });
    }

    // f(triangle, corner of the triangle, point number) for every corner, on the scheduler's threads.
    template <class F>
    void ForEachCorner(const F& f) const
    {
        const size_t partitions = m_base.size() - 1;
        tbb::parallel_for(size_t{0}, m_chunks, [&](size_t chunk) {
            std::vector<size_t> at(m_starts.begin() + static_cast<std::ptrdiff_t>(chunk * partitions),
                                   m_starts.begin() + static_cast<std::ptrdiff_t>((chunk + 1) * partitions));
            const size_t first = m_triangles * chunk / m_chunks, last = m_triangles * (chunk + 1) / m_chunks;
            for (size_t c = 3 * first; c < 3 * last; ++c) {
                const size_t p = m_partitionOf[c];
                f(c / 3, c % 3, static_cast<Corner>(m_base[p] + m_entries[at[p]++].corner));
            }
        });
    }

private:
    std::uint8_t Partition(const PointKey& key) const
    {
        return m_partitionBits ? static_cast<std::uint8_t>(key.Hash() >> (64 - m_partitionBits)) : 0;
    }

    template <class F>
    void ForCorners(size_t chunk, const F& f) const
    {
        const size_t first = m_triangles * chunk / m_chunks, last = m_triangles * (chunk + 1) / m_chunks;
        for (size_t c = 3 * first; c < 3 * last; ++c) f(c, KeyOf(CornerBytes(m_records, c)));
    }

    // Numbers partition p's points in corner order: each entry's corner becomes its point's number, and the
    // partition's points (key and first corner) are kept by number. Answers the point count.
    size_t NumberPartition(size_t p)
    {
        const size_t begin = m_partitionStart[p], end = m_partitionStart[p + 1];
        auto& points = m_points[p];
        // A closed mesh has about a sixth as many points as corners.
        points.reserve((end - begin) / 5 + 16);
        size_t capacity = 16;
        while (capacity < (end - begin) / 3) capacity *= 2;
        std::vector<Corner> slots(capacity, 0);  // point number + 1; 0 when empty
        auto slotOf = [&](const PointKey& key) { return static_cast<size_t>(key.Hash()) & (capacity - 1); };
        for (size_t i = begin; i < end; ++i) {
            KeyedCorner<Corner>& e = m_entries[i];
            if (!e.key.HasNaN()) {
                size_t s = slotOf(e.key);
                while (slots[s] != 0 && !(points[slots[s] - 1].key == e.key)) s = (s + 1) & (capacity - 1);
                if (slots[s] != 0) {
                    e.corner = slots[s] - 1;
                    continue;
                }
                slots[s] = static_cast<Corner>(points.size() + 1);
            }
            points.push_back(e);
            e.corner = static_cast<Corner>(points.size() - 1);
            if (2 * points.size() > capacity) {
                capacity *= 2;
                slots.assign(capacity, 0);
                for (size_t k = 0; k < points.size(); ++k) {
                    if (points[k].key.HasNaN()) continue;
                    size_t s = slotOf(points[k].key);
                    while (slots[s] != 0) s = (s + 1) & (capacity - 1);
                    slots[s] = static_cast<Corner>(k + 1);
                }
            }
        }
        return points.size();
    }

    const unsigned char* m_records;
    size_t m_triangles;
    int m_partitionBits = 0;
    size_t m_chunks = 1;
    std::vector<size_t> m_starts;                   // chunk-major: where each chunk's corners of each partition begin
    std::vector<size_t> m_partitionStart;           // where each partition's entries begin
    std::vector<size_t> m_base;                     // each partition's first point number
    std::unique_ptr<std::uint8_t[]> m_partitionOf;  // by corner
    std::unique_ptr<KeyedCorner<Corner>[]> m_entries;
    std::vector<std::vector<KeyedCorner<Corner>>> m_points;  // per partition, by number: key and first corner
};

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
    const PointNumbering<Corner> numbering(records, n);

    // Points in coordinate order: the rank of each distinct point.
    const size_t count = numbering.PointCount();
    auto sorted = NewOnHugePages<SortedPoint<Corner>>(count);
    auto firstCorner = NewOnHugePages<Corner>(count);
    numbering.Points(sorted.get(), firstCorner.get());
    concurrency::parallel_buffered_sort(sorted.get(), sorted.get() + count, std::less<>(), 2048);
    auto rank = NewOnHugePages<Corner>(count);
    auto& vertices = *mesh.vertices;
    ResizeOnHugePages(vertices, count);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1 << 14), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i < range.end(); ++i) {
            const Corner number = sorted[i].number;
            rank[number] = static_cast<Corner>(i);
            const unsigned char* p = CornerBytes(records, firstCorner[number]);
            vertices[i] = ON_3dPoint(Stl::GetFloat(p), Stl::GetFloat(p + 4), Stl::GetFloat(p + 8));
        }
    });
    auto& triangles = *mesh.triangles;
    ResizeOnHugePages(triangles, n);
    numbering.ForEachCorner([&](size_t t, size_t c, Corner number) { triangles[t].index[c] = rank[number]; });
    copying.wait();
}

// ASCII reading --------------------------------------------------------------------------------------------------

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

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
        ++m_line;
        const size_t end = m_text.find('\n', m_position);
        const size_t stop = end == std::string_view::npos ? m_text.size() : end;
        line = m_text.substr(m_position, stop - m_position);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_position = end == std::string_view::npos ? m_text.size() : end + 1;
        return true;
    }
    // The number of the line Next gave last, from 1.
    size_t Line() const { return m_line; }
    // Why the text is not ASCII STL, with the line it was found on (the first wrong one kept).
    bool Fail(const char* what)
    {
        if (m_failure.empty()) m_failure = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }
    bool FailAtEnd(const char* what)
    {
        if (m_failure.empty()) m_failure = "end of file after line " + std::to_string(m_line) + ": " + what;
        return false;
    }
    const std::string& Failure() const { return m_failure; }

private:
    std::string_view m_text;
    size_t m_position = 0;
    size_t m_line = 0;
    std::string m_failure;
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
    if (!lines.Next(line)) return lines.FailAtEnd("\"vertex\" expected");
    Words words(line);
    if (!EqualsNoCase(words.Next(), "vertex")) return lines.Fail("\"vertex\" expected");
    const double x = words.Number(), y = words.Number(), z = words.Number();
    const auto [it, inserted] = map.emplace(std::make_tuple(x, y, z), mesh.vertices->size());
    if (inserted) mesh.vertices->emplace_back(x, y, z);
    index = it->second;
    return true;
}

bool ReadLinePrefix(LineReader& lines, std::string_view prefix, const char* expected)
{
    std::string_view line;
    if (!lines.Next(line)) return lines.FailAtEnd(expected);
    return StartsWithNoCase(TrimLeft(line), prefix) || lines.Fail(expected);
}

// One solid after its "solid" line, up to and with its "endsolid" line.
bool ReadSolid(LineReader& lines, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    MeshArrays mesh;
    PointMap map;
    for (;;) {
        std::string_view line;
        if (!lines.Next(line)) return lines.FailAtEnd("the solid has no \"endsolid\"");
        Words words(line);
        const std::string_view first = words.Next();
        if (StartsWithNoCase(first, "endsolid")) {
            mesh.AppendTo(meshes);
            return true;
        }
        if (!EqualsNoCase(first, "facet")) return lines.Fail("\"facet normal\" or \"endsolid\" expected");
        if (!EqualsNoCase(words.Next(), "normal")) return lines.Fail("\"facet\" without \"normal\"");
        ON_3dVector normal;
        normal.x = words.Number();
        normal.y = words.Number();
        normal.z = words.Number();
        normal.Unitize();
        if (!ReadLinePrefix(lines, "outer loop", "\"outer loop\" expected")) return false;
        KyaMeshPrimitive::TriangleIndex triangle{};
        for (size_t& corner : triangle.index)
            if (!ReadVertex(lines, mesh, map, corner)) return false;
        if (!ReadLinePrefix(lines, "endloop", "\"endloop\" expected") ||
            !ReadLinePrefix(lines, "endfacet", "\"endfacet\" expected"))
            return false;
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

// Binary STL; false with the reason in `why` when the file is not binary STL.
bool ReadBinary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes, std::string& why)
{
    if (!path) throw std::runtime_error("cannot open STL file.");
    auto file = BinaryFile::Open(kywin32::ToFsPath(path), BinaryFile::Mode::Read);
    const std::uint64_t size = BinaryFile::Size(file);
    if (size < Stl::kPreambleSize) {
        why = std::to_string(size) + " bytes, shorter than the 84 bytes of a binary header";
        return false;
    }
    unsigned char preamble[Stl::kPreambleSize];
    BinaryFile::Read(file, preamble, sizeof preamble);
    const std::uint64_t n = Stl::GetUint32(preamble + Stl::kHeaderSize);
    if (size != Stl::kPreambleSize + Stl::kRecordSize * n) {
        why = std::to_string(size) + " bytes, not the " + std::to_string(Stl::kPreambleSize + Stl::kRecordSize * n) +
              " of the " + std::to_string(n) + " binary facets that offset 80 counts";
        return false;
    }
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

// ASCII STL; false with the reason in `why` when the text is not ASCII STL.
bool ReadAscii(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes, std::string& why)
{
    FILE* fp = path ? _wfopen(path, L"rb") : nullptr;
    if (!fp) throw std::runtime_error("cannot open STL file.");
    const std::string text = ReadWholeFile(fp);
    const bool readError = std::ferror(fp) != 0;
    std::fclose(fp);
    if (readError) {
        why = "read error";
        return false;
    }
    LineReader lines(text);
    std::string_view line;
    bool read = true;
    while (read && lines.Next(line)) {
        const std::string_view start = TrimLeft(line);
        // Blank lines between solids (and after the last) are skipped; inside a solid they fail.
        if (start.empty()) continue;
        read = StartsWithNoCase(start, "solid") ? ReadSolid(lines, meshes) : lines.Fail("\"solid\" expected");
    }
    why = lines.Failure();
    return read;
}

}  // namespace

bool KyxStlImporter::ImportSTL(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    std::string cause;
    return ImportSTL(path, meshes, cause);
}

bool KyxStlImporter::ImportSTL(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes,
                               std::string& cause)
{
    std::string file;
    if (path) ConvertUnicode2MBS(path, file);
    std::string binary, ascii;
    try {
        if (ReadBinary(path, meshes, binary) || ReadAscii(path, meshes, ascii)) return true;
        cause = file + ": neither binary STL (" + binary + ") nor ASCII STL (" + ascii + ")";
    } catch (const std::exception& e) {
        cause = file + ": " + e.what();
    } catch (...) {
        cause = file + ": unknown failure";
    }
    return false;
}

bool KyxStlImporter::TryToReadSTLAsBinary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    std::string why;
    return ReadBinary(path, meshes, why);
}

bool KyxStlImporter::TryToReadSTLAsAscii(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh>>& meshes)
{
    std::string why;
    return ReadAscii(path, meshes, why);
}

}  // namespace Ky
