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
#include <thread>
#include <tuple>

#include "StlFacet.h"
#include "kyfoundation/BinaryFile.h"
#include "kywin32/Utf16.h"
#include "ppl.h"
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

// One corner of one record; Corner is wide enough for three times the record count.
template <class Corner>
struct WeldEntry {
    std::uint64_t xy;
    std::uint32_t z;
    Corner corner;
    bool operator<(const WeldEntry& o) const { return xy != o.xy ? xy < o.xy : z < o.z; }
    // A NaN welds with nothing.
    bool SamePoint(const WeldEntry& o) const
    {
        return xy == o.xy && z == o.z && z != kNaNKey && (xy >> 32) != kNaNKey && (xy & 0xFFFFFFFFu) != kNaNKey;
    }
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
    const size_t corners = 3 * n;
    std::unique_ptr<WeldEntry<Corner>[]> entries(new WeldEntry<Corner>[corners]);
    const long long count = static_cast<long long>(corners);
#pragma omp parallel for schedule(static)
    for (long long k = 0; k < count; ++k) {
        const unsigned char* p = records + (static_cast<size_t>(k) / 3) * Stl::kRecordSize + 12 + 12 * (k % 3);
        entries[k] = {static_cast<std::uint64_t>(SortKey(p)) << 32 | SortKey(p + 4), SortKey(p + 8),
                      static_cast<Corner>(k)};
    }
    if (corners > 2048 && std::thread::hardware_concurrency() >= 2)
        concurrency::parallel_buffered_sort(entries.get(), entries.get() + corners, std::less<>(), 2048);
    else
        std::sort(entries.get(), entries.get() + corners);

    // Numbers the sorted corners while the normals are copied.
    std::unique_ptr<Corner[]> numbers(new Corner[corners]);
    auto numbering = concurrency::create_task([&] {
        Corner number = 0;
        numbers[0] = 0;
        for (size_t i = 1; i < corners; ++i) {
            if (!entries[i].SamePoint(entries[i - 1])) ++number;
            numbers[i] = number;
        }
    });
    auto& normals = *mesh.normals;
    auto& normalIndices = mesh.PerTriangle();
    normals.resize(n);
    normalIndices.resize(n);
    mesh.triangles->resize(n);
    const long long records64 = static_cast<long long>(n);
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < records64; ++i) {
        const unsigned char* p = records + static_cast<size_t>(i) * Stl::kRecordSize;
        normals[i] = ON_3dVector(Stl::GetFloat(p), Stl::GetFloat(p + 4), Stl::GetFloat(p + 8));
        normalIndices[i] = static_cast<size_t>(i);
    }
    numbering.wait();

    auto& vertices = *mesh.vertices;
    auto& triangles = *mesh.triangles;
    vertices.resize(static_cast<size_t>(numbers[corners - 1]) + 1);
    auto point = [&](size_t corner) {
        const unsigned char* p = records + (corner / 3) * Stl::kRecordSize + 12 + 12 * (corner % 3);
        return ON_3dPoint(Stl::GetFloat(p), Stl::GetFloat(p + 4), Stl::GetFloat(p + 8));
    };
    vertices[0] = point(entries[0].corner);
    triangles[entries[0].corner / 3].index[entries[0].corner % 3] = 0;
#pragma omp parallel for schedule(static)
    for (long long i = 1; i < count; ++i) {
        const auto& e = entries[i];
        triangles[e.corner / 3].index[e.corner % 3] = numbers[i];
        if (numbers[i] != numbers[i - 1]) vertices[numbers[i]] = point(e.corner);
    }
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
        std::unique_ptr<unsigned char[]> records(new unsigned char[Stl::kRecordSize * n]);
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
