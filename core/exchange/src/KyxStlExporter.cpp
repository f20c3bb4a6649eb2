#include "kyexchange/KyxStlExporter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <io.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>
#include "StlFacet.h"
#include "kyfoundation/BinaryFile.h"
#include "kyfoundation/HugePages.h"
#include "kyfoundation/Strings.h"
#include "kywin32/Utf16.h"
#include "windows.h"

namespace Ky {

namespace Stl {

namespace {

// Whether the first n items pass; checked on the scheduler's threads (the same ones that fill the records), as the
// arrays may hold millions.
template <class Array, class Test>
bool AllOf(const Array& items, size_t n, const Test& test)
{
    return tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, n, 1 << 14), true,
        [&](const tbb::blocked_range<size_t>& range, bool ok) {
            for (size_t i = range.begin(); ok && i < range.end(); ++i) ok = test(items[i]);
            return ok;
        },
        [](bool a, bool b) { return a && b; });
}

}  // namespace

FacetSource::FacetSource(const KyaMeshPrimitive& mesh)
    : m_vertexHolder(mesh.GetVertexArray()),
      m_triangleHolder(mesh.GetVertexIndexArray()),
      m_normalHolder(mesh.GetNormalArray()),
      m_indexHolder(mesh.GetNormalIndexArray())
{
    const auto* triangles = m_triangleHolder.get();
    if (!triangles || triangles->empty()) return;
    m_triangleCount = triangles->size();
    m_triangles = triangles->data();
    const size_t vertexCount = m_vertexHolder ? m_vertexHolder->size() : 0;
    if (vertexCount) m_vertices = m_vertexHolder->data();
    m_valid = AllOf(*triangles, m_triangleCount, [&](const KyaMeshPrimitive::TriangleIndex& t) {
        return t.index[0] < vertexCount && t.index[1] < vertexCount && t.index[2] < vertexCount;
    });
    if (!m_valid || !m_indexHolder) return;
    const size_t normalCount = m_normalHolder ? m_normalHolder->size() : 0;
    if (normalCount) m_normals = m_normalHolder->data();
    if (const auto* perTriangle = boost::get<std::vector<size_t>>(m_indexHolder.get())) {
        m_valid = perTriangle->size() >= m_triangleCount &&
                  AllOf(*perTriangle, m_triangleCount, [&](size_t i) { return i < normalCount; });
        m_perTriangle = perTriangle->data();
    } else {
        const auto& perCorner = boost::get<KyaMeshPrimitive::TriangleArray>(*m_indexHolder);
        m_valid = perCorner.size() >= m_triangleCount &&
                  AllOf(perCorner, m_triangleCount, [&](const KyaMeshPrimitive::TriangleIndex& t) {
                      return t.index[0] < normalCount && t.index[1] < normalCount && t.index[2] < normalCount;
                  });
        m_perCorner = perCorner.data();
    }
}

}  // namespace Stl

namespace {

// Records are filled and written in blocks: a block per thread at a time stays in its cache until the write copies
// it, and the writes overlap the filling from the first block on.
constexpr size_t kBlockRecords = size_t{1} << 12;

template <class Mesh>
std::vector<boost::intrusive_ptr<KyaMeshPrimitive const>> AsPrimitives(
    std::vector<boost::intrusive_ptr<Mesh const>> const& meshes)
{
    return {meshes.begin(), meshes.end()};
}

void FillRecords(const Stl::FacetSource& source, size_t first, size_t count, unsigned char* out)
{
    for (size_t k = 0; k < count; ++k) {
        const size_t t = first + k;
        float values[12];
        const ON_3dVector normal = source.Normal(t, false);
        values[0] = Stl::ToFloat(normal.x);
        values[1] = Stl::ToFloat(normal.y);
        values[2] = Stl::ToFloat(normal.z);
        for (int c = 0; c < 3; ++c) {
            const ON_3dPoint& p = source.Corner(t, c);
            values[3 + 3 * c] = Stl::ToFloat(p.x);
            values[4 + 3 * c] = Stl::ToFloat(p.y);
            values[5 + 3 * c] = Stl::ToFloat(p.z);
        }
        unsigned char* record = out + k * Stl::kRecordSize;
        Stl::PutFloats(record, values);
        record[48] = record[49] = 0;
    }
}

struct Block {
    const Stl::FacetSource* source;
    size_t first;
    size_t count;
};

// The blocks in file order: filled on the scheduler's threads, written in order by one stage, at most two blocks
// per thread in flight (the ring of buffers cannot be overtaken: a block ends after its write, in order).
void WriteBlocks(const std::shared_ptr<BinaryFile::FileHandle>& file, const std::vector<Block>& blocks)
{
    const size_t tokens = 2 * static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    // Fresh pages cost a fault each: the ring lies on huge pages where the system has them.
    const size_t ringBytes = tokens * kBlockRecords * Stl::kRecordSize;
    const auto release = [ringBytes](unsigned char* p) { ReleaseLargeBlock(p, ringBytes, 1); };
    std::unique_ptr<unsigned char, decltype(release)> ring(
        static_cast<unsigned char*>(AllocateLargeBlock(ringBytes, 1)), release);
    size_t next = 0;
    struct Item {
        const Block* block;
        unsigned char* buffer;
    };
    tbb::parallel_pipeline(
        tokens, tbb::make_filter<void, Item>(tbb::filter_mode::serial_in_order, [&](tbb::flow_control& flow) -> Item {
                    if (next == blocks.size()) {
                        flow.stop();
                        return {};
                    }
                    const size_t b = next++;
                    return {&blocks[b], ring.get() + (b % tokens) * kBlockRecords * Stl::kRecordSize};
                }) & tbb::make_filter<Item, Item>(tbb::filter_mode::parallel, [](Item item) {
                    FillRecords(*item.block->source, item.block->first, item.block->count, item.buffer);
                    return item;
                }) & tbb::make_filter<Item, void>(tbb::filter_mode::serial_in_order, [&](Item item) {
                    BinaryFile::Write(file, item.buffer, item.block->count * Stl::kRecordSize);
                }));
}

// An existing file is written over in place and then cut to its new length: truncating it at the open frees its
// pages and blocks only to take them again, and ext4 writes a truncated and rewritten file back at its close.
std::shared_ptr<BinaryFile::FileHandle> OpenToOverwrite(wchar_t const* path)
{
    const std::filesystem::path name = kywin32::ToFsPath(path);
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error))
        if (FILE* stream = _wfopen(path, L"r+b")) return std::make_shared<BinaryFile::FileHandle>(stream, 0);
    return BinaryFile::Open(name, BinaryFile::Mode::Write);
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

bool KyxStlExporter::ExportSTL_binary(wchar_t const* path,
                                      std::vector<boost::intrusive_ptr<KyaMesh const>> const& meshes)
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

        auto file = OpenToOverwrite(path);
        unsigned char preamble[Stl::kPreambleSize] = {};
        std::memcpy(preamble, "stl binary output", 17);
        const std::uint32_t count = static_cast<std::uint32_t>(total);
        for (int i = 0; i < 4; ++i) preamble[Stl::kHeaderSize + i] = static_cast<unsigned char>(count >> (8 * i));
        BinaryFile::Write(file, preamble, sizeof preamble);

        std::vector<Block> blocks;
        for (const auto& source : sources)
            for (size_t first = 0; first < source.TriangleCount(); first += kBlockRecords)
                blocks.push_back({&source, first, std::min(kBlockRecords, source.TriangleCount() - first)});
        WriteBlocks(file, blocks);
        // The buffered rest goes out here, where its failure can still be answered.
        if (std::fflush(file->m_stream) != 0) return false;
        const std::uint64_t length = Stl::kPreambleSize + Stl::kRecordSize * total;
        return _chsize_s(_fileno(file->m_stream), static_cast<long long>(length)) == 0;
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
