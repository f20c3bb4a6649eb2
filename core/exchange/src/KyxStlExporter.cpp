#include "kyexchange/KyxStlExporter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "StlFacet.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/Strings.h"
#include "kywin32/Utf16.h"
#include "ppl.h"
#include "windows.h"

namespace Ky {

namespace Stl {

FacetSource::FacetSource(const KyaMeshPrimitive& mesh)
    : m_vertexHolder(mesh.GetVertexArray()),
      m_triangleHolder(mesh.GetVertexIndexArray()),
      m_normalHolder(mesh.GetNormalArray()),
      m_indexHolder(mesh.GetNormalIndexArray())
{
    m_triangles = m_triangleHolder.get();
    if (!m_triangles || m_triangles->empty()) {
        m_triangles = nullptr;
        return;
    }
    m_vertices = m_vertexHolder.get();
    const size_t vertexCount = m_vertices ? m_vertices->size() : 0;
    for (const auto& t : *m_triangles)
        if (t.index[0] >= vertexCount || t.index[1] >= vertexCount || t.index[2] >= vertexCount) {
            m_valid = false;
            return;
        }
    if (!m_indexHolder) return;
    const size_t normalCount = m_normalHolder ? m_normalHolder->size() : 0;
    m_normals = m_normalHolder.get();
    if (const auto* perTriangle = boost::get<std::vector<size_t>>(m_indexHolder.get())) {
        m_valid = perTriangle->size() >= m_triangles->size() &&
                  std::all_of(perTriangle->begin(), perTriangle->begin() + static_cast<std::ptrdiff_t>(m_triangles->size()),
                              [&](size_t i) { return i < normalCount; });
        m_perTriangle = perTriangle;
    } else {
        const auto& perCorner = boost::get<KyaMeshPrimitive::TriangleArray>(*m_indexHolder);
        m_valid = perCorner.size() >= m_triangles->size() &&
                  std::all_of(perCorner.begin(), perCorner.begin() + static_cast<std::ptrdiff_t>(m_triangles->size()),
                              [&](const KyaMeshPrimitive::TriangleIndex& t) {
                                  return t.index[0] < normalCount && t.index[1] < normalCount &&
                                         t.index[2] < normalCount;
                              });
        m_perCorner = &perCorner;
    }
}

ON_3dVector FacetSource::Normal(size_t triangle, bool unitizeStored) const
{
    if (m_perTriangle) {
        ON_3dVector n = (*m_normals)[(*m_perTriangle)[triangle]];
        if (unitizeStored) n.Unitize();
        return n;
    }
    if (m_perCorner) {
        const auto& t = (*m_perCorner)[triangle];
        ON_3dVector n = (*m_normals)[t.index[0]] + (*m_normals)[t.index[1]] + (*m_normals)[t.index[2]];
        n.Unitize();
        return n;
    }
    const ON_3dPoint& p0 = Corner(triangle, 0);
    const ON_3dPoint& p1 = Corner(triangle, 1);
    const ON_3dPoint& p2 = Corner(triangle, 2);
    ON_3dVector n = ON_CrossProduct(p1 - p0, p2 - p1);
    n.Unitize();
    return n;
}

}  // namespace Stl

namespace {

constexpr size_t kChunkLimit = size_t{1} << 20;

template <class Mesh>
std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> AsPrimitives(
    std::vector<boost::intrusive_ptr<Mesh const>> const& meshes)
{
    return {meshes.begin(), meshes.end()};
}

void FillRecords(const Stl::FacetSource& source, size_t first, size_t count, unsigned char* out)
{
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static)
    for (long long k = 0; k < n; ++k) {
        const size_t t = first + static_cast<size_t>(k);
        unsigned char* record = out + static_cast<size_t>(k) * Stl::kRecordSize;
        const ON_3dVector normal = source.Normal(t, false);
        Stl::PutFloat(record + 0, normal.x);
        Stl::PutFloat(record + 4, normal.y);
        Stl::PutFloat(record + 8, normal.z);
        for (int c = 0; c < 3; ++c) {
            const ON_3dPoint& p = source.Corner(t, c);
            Stl::PutFloat(record + 12 + 12 * c, p.x);
            Stl::PutFloat(record + 16 + 12 * c, p.y);
            Stl::PutFloat(record + 20 + 12 * c, p.z);
        }
        record[48] = record[49] = 0;
    }
}

// The stream's default float format (six significant digits, the shorter notation), always with '.'.
void AppendNumber(std::string& out, double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, Stl::ToFloat(value), std::chars_format::general, 6);
    out.push_back(' ');
    out.append(text, result.ptr);
}

bool WriteAll(FILE* fp, const std::string& text)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), fp) == text.size();
}

}  // namespace

bool KyxStlExporter::ExportSTL_binary(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh const>> const& meshes)
{
    return ExportSTL_binary(path, AsPrimitives(meshes));
}

bool KyxStlExporter::ExportSTL_binary(wchar_t const* path,
                                      std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> const& meshes)
{
    try {
        if (!path) return false;
        // The count field has 32 bits: a larger mesh list cannot be written.
        std::uint64_t total = 0;
        for (const auto& mesh : meshes)
            if (mesh)
                if (auto triangles = mesh->GetVertexIndexArray()) total += triangles->size();
        if (total > std::numeric_limits<std::uint32_t>::max()) return false;
        std::vector<Stl::FacetSource> sources;
        sources.reserve(meshes.size());
        for (const auto& mesh : meshes) {
            if (!mesh) continue;
            sources.emplace_back(*mesh);
            if (!sources.back().IsValid()) return false;
        }

        auto file = BinaryFile::Open(kywin32::ToFsPath(path), BinaryFile::Mode::Write);
        unsigned char preamble[Stl::kPreambleSize] = {};
        std::memcpy(preamble, "stl binary output", 17);
        const std::uint32_t count = static_cast<std::uint32_t>(total);
        for (int i = 0; i < 4; ++i) preamble[Stl::kHeaderSize + i] = static_cast<unsigned char>(count >> (8 * i));
        BinaryFile::Write(file, preamble, sizeof preamble);

        size_t largest = 0;
        for (const auto& source : sources) {
            const size_t t = source.TriangleCount();
            if (t == 0) continue;
            const size_t chunks = (t + kChunkLimit - 1) / kChunkLimit;
            largest = std::max(largest, (t + chunks - 1) / chunks);
        }
        std::unique_ptr<unsigned char[]> buffers[2] = {
            std::unique_ptr<unsigned char[]>(new unsigned char[largest * Stl::kRecordSize]),
            std::unique_ptr<unsigned char[]>(new unsigned char[largest * Stl::kRecordSize])};
        concurrency::task<void> writing;
        size_t chunkNumber = 0;
        for (const auto& source : sources) {
            const size_t t = source.TriangleCount();
            if (t == 0) continue;
            const size_t chunks = (t + kChunkLimit - 1) / kChunkLimit;
            const size_t perChunk = (t + chunks - 1) / chunks;
            for (size_t first = 0; first < t; first += perChunk, ++chunkNumber) {
                const size_t n = std::min(perChunk, t - first);
                unsigned char* buffer = buffers[chunkNumber % 2].get();
                FillRecords(source, first, n, buffer);
                writing.wait();
                writing = concurrency::create_task(
                    [file, buffer, n] { BinaryFile::Write(file, buffer, n * Stl::kRecordSize); });
            }
        }
        writing.wait();
        return true;
    } catch (...) {
        return false;
    }
}

bool KyxStlExporter::ExportSTL_text(wchar_t const* path, std::vector<boost::intrusive_ptr<KyaMesh const>> const& meshes,
                                    std::wstring const& name)
{
    return ExportSTL_text(path, AsPrimitives(meshes), name);
}

bool KyxStlExporter::ExportSTL_text(wchar_t const* path,
                                    std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> const& meshes,
                                    std::wstring const& name)
{
    if (!path) return false;
    std::vector<Stl::FacetSource> sources;
    for (const auto& mesh : meshes)
        if (mesh) {
            sources.emplace_back(*mesh);
            if (!sources.back().IsValid()) return false;
        }
    std::string narrowName;
    ConvertUnicode2MBS(name, narrowName);
    FILE* fp = _wfopen(path, L"wb");
    if (!fp) return false;
    bool ok = true;
    std::string text = "solid " + narrowName + "\r\n";
    for (const auto& source : sources) {
        for (size_t t = 0; t < source.TriangleCount() && ok; ++t) {
            const ON_3dVector n = source.Normal(t, true);
            text += "facet normal";
            AppendNumber(text, n.x);
            AppendNumber(text, n.y);
            AppendNumber(text, n.z);
            text += "\r\nouter loop \r\n";
            for (int c = 0; c < 3; ++c) {
                const ON_3dPoint& p = source.Corner(t, c);
                text += "vertex";
                AppendNumber(text, p.x);
                AppendNumber(text, p.y);
                AppendNumber(text, p.z);
                text += "\r\n";
            }
            text += "endloop\r\nendfacet\r\n";
            if (text.size() > (size_t{1} << 20)) {
                ok = WriteAll(fp, text);
                text.clear();
            }
        }
    }
    text += "endsolid " + narrowName + "\r\n";
    ok = ok && WriteAll(fp, text);
    // A write error may show only when the buffered rest goes out at the close.
    ok = std::fflush(fp) == 0 && !std::ferror(fp) && ok;
    return std::fclose(fp) == 0 && ok;
}

}  // namespace Ky
