// The OBJ writer: groups by shape name, materials by value and texture object, arrays kept whole or merged by value.
#include "kyexchange/KyxObjExporter.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "KyaMeshPrimitive.h"
#include "ObjText.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymTexture.h"
#include "kywin32/FileApi.h"
#include "kywin32/ShellPath.h"

namespace Ky {

namespace {

using ObjText::AppendG15;
using ObjText::AppendG6;
using ObjText::AppendInt;

// The files are opened in binary mode, so the line end is written out in full here.
const char kEol[] = "\r\n";

// The key holds a reference to its texture, so the address it is compared by cannot pass to
// another texture while the key exists.
struct MaterialKey {
    std::shared_ptr<const ON_Material> material;
    boost::intrusive_ptr<KymTexture> texture;
};

struct MaterialKeyLess {
    bool operator()(const MaterialKey& a, const MaterialKey& b) const
    {
        // std::less gives a total order even for unrelated pointers, and two missing textures
        // compare equal. The material is dereferenced below, so a key without one must not reach
        // the map.
        if (a.texture.get() != b.texture.get()) return std::less<const KymTexture*>()(a.texture.get(), b.texture.get());
        return ON_Material::Compare(*a.material, *b.material) < 0;
    }
};

using ObjText::Narrow;

std::string MaterialName(int number)
{
    char buffer[32];
    // Number 7 gives mat.0007 and 12345 gives mat.12345.
    std::snprintf(buffer, sizeof buffer, number < 10000 ? "mat.%04d" : "mat.%d", number);
    return buffer;
}

// The part after the last '\', '/' or ':'.
std::wstring FileNamePart(const std::wstring& path)
{
    const auto at = path.find_last_of(L"\\/:");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// The folder part with its separator, everything up to the last '\', '/' or ':'.
std::wstring FolderPart(const std::wstring& path)
{
    const auto at = path.find_last_of(L"\\/:");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

bool FileExists(const std::wstring& path)
{
    return PathFileExistsW(path.c_str()) != FALSE;
}

// The text goes to a temporary file that replaces `path` only once it is written and closed.
class ReplacingFile {
public:
    // The temporary file lies beside the target, so the final move stays within one folder.
    explicit ReplacingFile(std::wstring path) : m_path(std::move(path)), m_temp(m_path + L".part")
    {
        m_fp = _wfopen(m_temp.c_str(), L"wb");
    }
    ~ReplacingFile()
    {
        if (m_fp) std::fclose(m_fp);
        // Without a successful Commit the temporary file is removed and an earlier file at the
        // target path stays as it was.
        if (!m_done) _wremove(m_temp.c_str());
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return m_fp != nullptr; }
    void Write(const std::string& text)
    {
        // After one short write the later ones are skipped, and Commit reports the failure;
        // callers need not check each Write.
        if (m_ok && m_fp && !text.empty()) m_ok = std::fwrite(text.data(), 1, text.size(), m_fp) == text.size();
    }
    bool Commit()
    {
        if (!m_fp) return false;
        // Closing flushes what is still buffered, so a full disk may show up only here. The file
        // also has to be closed before it can be moved.
        const bool closed = std::fclose(m_fp) == 0;
        // Cleared at once, so that the destructor does not close the file a second time.
        m_fp = nullptr;
        if (!m_ok || !closed) return false;
        m_done = MoveFileExW(m_temp.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        return m_done;
    }

private:
    std::wstring m_path, m_temp;
    FILE* m_fp = nullptr;
    bool m_ok = true;
    bool m_done = false;
};

// The four text blocks and the counters of one export.
struct Buffers {
    std::string vertices, normals, textures, faces;
    // OBJ numbers its vertices, normals and texture points from 1, each in a sequence of its own.
    // These hold the next free number, so the count written so far is one less.
    long long nextVertex = 1, nextNormal = 1, nextTexture = 1;
    long long triangles = 0;
};

// The keyword brings its own trailing space, as in "v " or "vn ".
void AppendPoint(std::string& out, const char* keyword, const ON_3dPoint& p)
{
    out += keyword;
    AppendG15(out, p.x);
    out += ' ';
    AppendG15(out, p.y);
    out += ' ';
    AppendG15(out, p.z);
    out += kEol;
}

void AppendVector(std::string& out, const ON_3dVector& v)
{
    AppendPoint(out, "vn ", ON_3dPoint(v.x, v.y, v.z));
}

void AppendUV(std::string& out, const ON_2dPoint& p)
{
    out += "vt ";
    AppendG15(out, p.x);
    out += ' ';
    AppendG15(out, p.y);
    out += kEol;
}

// The normal index of corner k of triangle t, in either form of the index array.
size_t NormalIndex(const KyaMeshPrimitive::IndexArray& normals, size_t t, int k)
{
    // One form holds three normal indices per triangle, the other a single index that all three
    // corners share, so k has no effect there.
    if (const auto* perCorner = boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(&normals))
        return (*perCorner)[t].index[k];
    return boost::get<std::vector<size_t>>(normals)[t];
}

// Both forms have one entry per triangle, which makes this size comparable with the triangle
// count.
size_t IndexArraySize(const KyaMeshPrimitive::IndexArray& a)
{
    if (const auto* perCorner = boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(&a)) return perCorner->size();
    return boost::get<std::vector<size_t>>(a).size();
}

// One mesh's arrays as the faces see them.
struct ObjMeshArrays {
    std::shared_ptr<const std::vector<ON_3dPoint>> vertices;
    std::shared_ptr<const std::vector<ON_3dVector>> normals;
    std::shared_ptr<const std::vector<ON_2dPoint>> uvs;
    std::shared_ptr<const KyaMeshPrimitive::TriangleArray> triangles, uvTriangles;
    std::shared_ptr<const KyaMeshPrimitive::IndexArray> normalIndices;
    bool hasUV = false, hasNormals = false;
};

// Every index of the mesh lies in its array (a missing value array holds nothing).
bool IndicesValid(const ObjMeshArrays& m)
{
    // The writers index these arrays without further checks, so this has to pass first. It relies
    // on hasUV and hasNormals being set only when the index lists have one entry per triangle.
    const size_t nv = m.vertices->size();
    const size_t nt = m.triangles->size();
    for (const auto& t : *m.triangles)
        for (size_t i : t.index)
            if (i >= nv) return false;
    if (m.hasUV)
        for (const auto& t : *m.uvTriangles)
            for (size_t i : t.index)
                if (i >= m.uvs->size()) return false;
    if (m.hasNormals)
        for (size_t t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k)
                if (NormalIndex(*m.normalIndices, t, k) >= m.normals->size()) return false;
    return true;
}

// Exact coordinates; -0.0 hashes as 0.0, which it equals.
struct CoordinateHash {
    // The multiplication makes the hash depend on the order of the coordinates, so that (1, 2, 3)
    // and (3, 2, 1) do not fall together by design.
    static std::size_t Mix(std::size_t h, double c) { return h * 1000003u ^ std::hash<double>()(c + 0.0); }
    std::size_t operator()(const ON_3dPoint& p) const { return Mix(Mix(Mix(0, p.x), p.y), p.z); }
    std::size_t operator()(const ON_3dVector& v) const { return Mix(Mix(Mix(0, v.x), v.y), v.z); }
    std::size_t operator()(const ON_2dPoint& p) const { return Mix(Mix(0, p.x), p.y); }
};

// Turns meshes into OBJ text in one of two ways: whole arrays, each written once, or single
// values, each distinct one written once. The numbering runs on from mesh to mesh, so one Writer
// serves a whole export. The index map belongs to the caller and must outlive it.
class Writer {
public:
    Writer(bool keepArrays, KyxObjExporter::VertexIndexMap& indexMap) : m_keep(keepArrays), m_indexMap(indexMap) {}

    void WriteMesh(const ObjMeshArrays& m)
    {
        if (m_keep)
            WriteKept(m);
        else
            WriteMerged(m);
        m_buffers.triangles += static_cast<long long>(m.triangles->size());
    }

    Buffers m_buffers;

private:
    // Returns the number of the array's first element and writes the array out on first sight.
    // With arrays of 8 and 4 points the first starts at 1 and the second at 9; meeting the first
    // again returns 1 and writes nothing.
    template <class Array, class Append>
    long long FirstNumber(std::map<const void*, std::pair<std::shared_ptr<const void>, long long>>& seen,
                          const std::shared_ptr<const Array>& array, long long& next, std::string& out, Append append)
    {
        // The entry stores the value of next before it is advanced below. It also holds the array
        // itself: moved copies would otherwise die with their mesh, and a later array at the same
        // address would be taken for one already written.
        auto [it, added] = seen.try_emplace(array.get(), array, next);
        if (added) {
            next += static_cast<long long>(array->size());
            for (const auto& value : *array) append(out, value);
        }
        return it->second.second;
    }

    void WriteKept(const ObjMeshArrays& m)
    {
        auto& b = m_buffers;
        const long long v0 = FirstNumber(m_vertexArrays, m.vertices, b.nextVertex, b.vertices,
                                         [](std::string& o, const ON_3dPoint& p) { AppendPoint(o, "v ", p); });
        const long long t0 = m.hasUV ? FirstNumber(m_uvArrays, m.uvs, b.nextTexture, b.textures, AppendUV) : 0;
        const long long n0 =
            m.hasNormals ? FirstNumber(m_normalArrays, m.normals, b.nextNormal, b.normals, AppendVector) : 0;
        auto& f = b.faces;
        for (size_t t = 0; t < m.triangles->size(); ++t) {
            f += 'f';
            for (int k = 0; k < 3; ++k) {
                f += ' ';
                // Mesh indices count from 0, so adding the array's first number gives the file's
                // number: index 2 in an array starting at 9 becomes 11.
                AppendInt(f, v0 + static_cast<long long>((*m.triangles)[t].index[k]));
                if (m.hasUV) {
                    f += '/';
                    AppendInt(f, t0 + static_cast<long long>((*m.uvTriangles)[t].index[k]));
                }
                if (m.hasNormals) {
                    // A corner without a texture point keeps the empty place between the slashes,
                    // as in 5//7 against 5/6/7.
                    f += m.hasUV ? "/" : "//";
                    AppendInt(f, n0 + static_cast<long long>(NormalIndex(*m.normalIndices, t, k)));
                }
            }
            f += kEol;
        }
    }

    template <class Value, class Append>
    static long long Number(std::unordered_map<Value, long long, CoordinateHash>& numbers, const Value& value,
                            long long& next, std::string& out, Append append)
    {
        // A value seen before keeps its number; a new one takes next, and only then does next
        // advance, so numbers follow the order of the lines written.
        auto [it, added] = numbers.try_emplace(value, next);
        if (added) {
            append(out, value);
            ++next;
        }
        return it->second;
    }

    void WriteMerged(const ObjMeshArrays& m)
    {
        auto& b = m_buffers;
        // The map is keyed by the array as placed, which for a moved mesh is the moved copy. Only
        // this way of writing fills the map; with whole arrays it stays empty.
        auto [entry, added] = m_indexMap.try_emplace(m.vertices);
        // Vertices that no triangle uses are not written and keep -1.
        if (added) entry->second.assign(m.vertices->size(), -1);
        auto& positions = entry->second;
        auto& f = b.faces;
        for (size_t t = 0; t < m.triangles->size(); ++t) {
            f += 'f';
            for (int k = 0; k < 3; ++k) {
                const size_t vi = (*m.triangles)[t].index[k];
                const long long v = Number(m_points, (*m.vertices)[vi], b.nextVertex, b.vertices,
                                           [](std::string& o, const ON_3dPoint& p) { AppendPoint(o, "v ", p); });
                // Positions count from 0 while the file counts from 1, so vertex number 5 is
                // stored as 4. Meshes sharing an array store the same values again, because equal
                // points get equal numbers.
                positions[vi] = static_cast<int>(v - 1);
                f += ' ';
                AppendInt(f, v);
                if (m.hasUV) {
                    f += '/';
                    AppendInt(
                        f, Number(m_uvs, (*m.uvs)[(*m.uvTriangles)[t].index[k]], b.nextTexture, b.textures, AppendUV));
                } else if (m.hasNormals) {
                    // This slash stands for the missing texture number; the one before the normal
                    // follows it and makes "//".
                    f += '/';
                }
                if (m.hasNormals) {
                    f += '/';
                    AppendInt(f, Number(m_normals, (*m.normals)[NormalIndex(*m.normalIndices, t, k)], b.nextNormal,
                                        b.normals, AppendVector));
                }
            }
            f += kEol;
        }
    }

    // True writes whole arrays, false merges equal values.
    bool m_keep;
    KyxObjExporter::VertexIndexMap& m_indexMap;
    std::map<const void*, std::pair<std::shared_ptr<const void>, long long>> m_vertexArrays, m_uvArrays, m_normalArrays;
    // Numbers go by first use, so the maps need no order.
    std::unordered_map<ON_3dPoint, long long, CoordinateHash> m_points;
    std::unordered_map<ON_2dPoint, long long, CoordinateHash> m_uvs;
    std::unordered_map<ON_3dVector, long long, CoordinateHash> m_normals;
};

void AppendColor(std::string& out, const char* keyword, const ON_Color& c)
{
    out += keyword;
    for (double f : {c.FractionRed(), c.FractionGreen(), c.FractionBlue()}) {
        out += ' ';
        AppendG6(out, f);
    }
    out += kEol;
}

// The texture files of one export: a name another source file took already in this export gets a free one.
class TextureNames {
public:
    // The folder must end with its separator or be empty, because file names are appended to it
    // directly.
    explicit TextureNames(std::wstring folder) : m_folder(std::move(folder)) {}

    // The name for the texture's file in the OBJ folder.
    std::wstring Place(const KymFileTexture& texture)
    {
        const std::wstring& source = texture.GetTextureFilePath();
        // A source used by several materials is placed once and keeps its name.
        if (auto it = m_bySource.find(source); it != m_bySource.end()) return it->second;
        std::wstring name = FileNamePart(source);
        if (m_taken.count(name)) {
            std::wstring stem, extension;
            if (!SplitFileExtension(name, stem, extension, false)) {
                stem = name;
                extension.clear();
            }
            // If two different sources are both called wood.png, the second becomes wood_0.png, or
            // wood_1.png when that name is taken in this export or present in the folder.
            for (int n = 0;; ++n) {
                std::wstring candidate = stem + L"_" + std::to_wstring(n) + extension;
                if (!m_taken.count(candidate) && !FileExists(m_folder + candidate)) {
                    name = std::move(candidate);
                    break;
                }
            }
        }
        m_taken.insert(name);
        m_bySource.emplace(source, name);
        // Only a plain pointer is kept, so the texture must live until Copy. In Export the
        // material keys hold it that long.
        m_copies.emplace_back(&texture, m_folder + name);
        return name;
    }

    // An existing file is never replaced; a failed copy is not an error of the export.
    void Copy() const
    {
        for (const auto& [texture, target] : m_copies)
            if (!FileExists(target)) texture->CopyTextureFile(target);
    }

private:
    std::wstring m_folder;
    std::set<std::wstring> m_taken;
    std::map<std::wstring, std::wstring> m_bySource;
    std::vector<std::pair<const KymFileTexture*, std::wstring>> m_copies;
};

using PlacedMeshes = std::vector<std::pair<boost::intrusive_ptr<KymMesh>, ON_Xform>>;
using ShapeGroups = std::map<std::wstring, std::vector<size_t>>;

// Groups by shape name; every unnamed mesh gets a group of its own.
ShapeGroups GroupByShapeName(const PlacedMeshes& meshes)
{
    // The map sorts the groups by name, while the meshes within a group keep their input order.
    ShapeGroups groups;
    int unnamed = 0;
    for (size_t i = 0; i < meshes.size(); ++i) {
        std::wstring name = meshes[i].first ? meshes[i].first->GetName() : std::wstring();
        // The line break keeps the key of an unnamed mesh apart from that of a mesh named
        // "group0". Null entries get a group here too.
        if (name.empty()) name = L"group" + std::to_wstring(unnamed++) + L"\n";
        groups[name].push_back(i);
    }
    return groups;
}

// Room for the text up front: growing buffers of this size would copy them over and over.
void ReserveText(Buffers& b, const PlacedMeshes& meshes, std::size_t groupCount)
{
    // Only an estimate, since the strings still grow when it falls short. Arrays shared by several
    // meshes are counted once for each.
    std::size_t points = 0, normals = 0, uvs = 0, triangles = 0;
    for (const auto& [mesh, xform] : meshes)
        if (auto primitive = mesh ? mesh->GetPrimitive() : nullptr) {
            if (auto v = primitive->GetVertexArray()) points += v->size();
            if (auto n = primitive->GetNormalArray()) normals += n->size();
            if (auto t = primitive->GetTextureUVArray()) uvs += t->size();
            if (auto f = primitive->GetVertexIndexArray()) triangles += f->size();
        }
    // Merging writes at most three points per triangle, hence the smaller of the two counts. For
    // 500000 points and 1000000 triangles this reserves about 28 MB for vertices, and about 48 MB
    // for faces below.
    b.vertices.reserve(std::min(points, 3 * triangles) * 56 + 64);
    b.normals.reserve(std::min(normals, 3 * triangles) * 56 + 64);
    b.textures.reserve(std::min(uvs, 3 * triangles) * 40 + 64);
    b.faces.reserve(triangles * 48 + 64 * groupCount + 64);
}

// The arrays of one mesh moved by its placement. False: nothing to write (no vertices or triangles, or bad indices).
bool PlacedMeshArrays(const KyaMeshPrimitive& primitive, const ON_Xform& xform, ObjMeshArrays& m)
{
    m.vertices = primitive.GetVertexArray();
    m.normals = primitive.GetNormalArray();
    m.uvs = primitive.GetTextureUVArray();
    m.triangles = primitive.GetVertexIndexArray();
    m.uvTriangles = primitive.GetTextureUVIndexArray();
    m.normalIndices = primitive.GetNormalIndexArray();
    if (!m.vertices || !m.triangles) return false;
    // With a tolerance of zero only the exact identity skips the copy. Unmoved meshes then keep
    // their own arrays, by whose addresses the Writer recognizes an array shared between meshes.
    if (!xform.IsIdentity(0.0)) {
        // The mesh's arrays are shared and constant, so the placement is applied to a copy. Each
        // moved placement gets its own copy, which the whole-array form writes out separately.
        auto moved = std::make_shared<std::vector<ON_3dPoint>>(*m.vertices);
        for (auto& p : *moved) p.Transform(xform);
        m.vertices = moved;
        if (m.normals) {
            auto turned = std::make_shared<std::vector<ON_3dVector>>(*m.normals);
            for (auto& n : *turned) n.Transform(xform);
            m.normals = turned;
        }
    }
    // A complete index array whose values are missing counts as absent.
    m.hasUV = m.uvTriangles && m.uvs && m.uvTriangles->size() == m.triangles->size();
    m.hasNormals = m.normalIndices && m.normals && IndexArraySize(*m.normalIndices) == m.triangles->size();
    // An index list of the wrong length only costs the mesh its texture points or normals, but an
    // index out of range in a list that is kept drops the whole mesh.
    return IndicesValid(m);
}

// Materials by value and texture object, named in the order they are first used.
class MaterialNames {
public:
    // The name of the mesh's material; null when it has none.
    const std::string* NameOf(const KymMesh& mesh)
    {
        auto material = mesh.GetMaterial();
        if (!material) return nullptr;
        MaterialKey key{material->GetPrimitive(0), mesh.GetTexture()};
        // The key comparison dereferences the material, so a missing one has to be turned away
        // before the map is searched.
        if (!key.material) return nullptr;
        // Equal materials with different textures get separate names, and equal materials with the
        // same texture object share one.
        auto [it, added] = m_names.try_emplace(key);
        if (added) {
            it->second = MaterialName(m_next++);
            // Iterators and addresses in a std::map survive later insertions, so both this list
            // and the returned pointer stay good as more materials are named.
            m_namedOrder.push_back(it);
        }
        return &it->second;
    }
    bool Empty() const { return m_names.empty(); }
    // The map's order puts textures by address; the MTL file lists the materials in the order they were named.
    std::string MtlText(TextureNames& textures) const
    {
        std::string mtl;
        for (const auto& named : m_namedOrder) {
            const auto& [key, name] = *named;
            const ON_Material& m = *key.material;
            mtl += "newmtl " + name + kEol;
            AppendColor(mtl, "Ka", m.m_ambient);
            AppendColor(mtl, "Kd", m.m_diffuse);
            AppendColor(mtl, "Ks", m.m_specular);
            mtl += "Ns ";
            // The shine is scaled from the openNURBS range to 0 to 128, so half of the maximum
            // gives 64.
            AppendG6(mtl, m.Shine() / ON_Material::MaxShine() * 128.0);
            mtl += kEol;
            mtl += "Ni 1";
            mtl += kEol;
            mtl += "illum 2";
            mtl += kEol;
            // Only a texture with a file path gets a map line. Placing it here also queues its
            // copy, so this text has to be built before TextureNames::Copy runs.
            const auto* file = dynamic_cast<const KymFileTexture*>(key.texture.get());
            if (file && !file->GetTextureFilePath().empty()) mtl += "map_Kd " + Narrow(textures.Place(*file)) + kEol;
            mtl += kEol;
        }
        return mtl;
    }

private:
    using Names = std::map<MaterialKey, std::string, MaterialKeyLess>;
    Names m_names;
    std::vector<Names::const_iterator> m_namedOrder;
    int m_next = 1;
};

// Faces, group by group.
void WriteGroups(const ShapeGroups& groups, const PlacedMeshes& meshes, Writer& writer, MaterialNames& materials)
{
    auto& b = writer.m_buffers;
    for (const auto& [name, entries] : groups) {
        // The heading is written before the meshes are looked at, so a group whose meshes are all
        // skipped still appears, without faces.
        b.faces += "g ";
        b.faces += Narrow(name);
        b.faces += kEol;
        b.faces += kEol;
        for (size_t i : entries) {
            const auto& [mesh, xform] = meshes[i];
            if (!mesh) continue;
            const auto primitive = mesh->GetPrimitive();
            if (!primitive) continue;
            ObjMeshArrays m;
            if (!PlacedMeshArrays(*primitive, xform, m)) continue;
            // Asked only once the arrays are known to be usable, so a skipped mesh adds no
            // material to the MTL file.
            if (const std::string* material = materials.NameOf(*mesh)) {
                b.faces += "usemtl ";
                b.faces += *material;
                b.faces += kEol;
            }
            writer.WriteMesh(m);
            b.faces += kEol;
        }
    }
}

// Each section closes with its count.
void AppendCountLines(Buffers& b)
{
    auto countLine = [](std::string& out, long long count, const char* what) {
        out += "# ";
        AppendInt(out, count);
        out += what;
        out += kEol;
        out += kEol;
    };
    // The counters hold the next free number: after 8 vertices nextVertex is 9 and the line reads
    // "# 8 vertices". This must therefore run after all groups are written.
    countLine(b.vertices, b.nextVertex - 1, " vertices");
    countLine(b.normals, b.nextNormal - 1, " normals");
    countLine(b.textures, b.nextTexture - 1, " texture vertices");
    countLine(b.faces, b.triangles, " obj_polys");
}

// The OBJ file: header, object name, material library, then the sections. False: it could not be written.
bool WriteObjFile(const std::wstring& objPath, const std::vector<std::string>& headerLines, const std::wstring& stem,
                  const std::wstring* mtlName, const Buffers& b)
{
    ReplacingFile obj(objPath);
    if (!obj.IsOpen()) return false;
    std::string top;
    for (const auto& line : headerLines) top += line + kEol;
    top += "o " + Narrow(stem) + kEol + kEol;
    // The library line is left out when no mesh has a material, as no MTL file is made then.
    if (mtlName) top += "mtllib " + Narrow(*mtlName) + kEol + kEol;
    obj.Write(top);
    obj.Write(b.vertices);
    obj.Write(b.normals);
    obj.Write(b.textures);
    obj.Write(b.faces);
    return obj.Commit();
}

}  // namespace

bool KyxObjExporter::Export(const wchar_t* path, const std::vector<boost::intrusive_ptr<KymMesh>>& meshes,
                            bool keepArrays, HeaderCreator* header)
{
    std::vector<std::pair<boost::intrusive_ptr<KymMesh>, ON_Xform>> placed;
    placed.reserve(meshes.size());
    // An exact identity, so these meshes are written from their own arrays without copying.
    for (const auto& mesh : meshes) placed.emplace_back(mesh, ON_Xform(1));
    return Export(path, placed, keepArrays, header);
}

bool KyxObjExporter::Export(const wchar_t* path,
                            const std::vector<std::pair<boost::intrusive_ptr<KymMesh>, ON_Xform>>& meshes,
                            bool keepArrays, HeaderCreator* header)
{
    // The whole text is built in memory before a file is opened.
    const ShapeGroups groups = GroupByShapeName(meshes);
    VertexIndexMap indexMap;
    Writer writer(keepArrays, indexMap);
    MaterialNames materials;
    ReserveText(writer.m_buffers, meshes, groups.size());
    WriteGroups(groups, meshes, writer, materials);
    AppendCountLines(writer.m_buffers);

    std::vector<std::string> headerLines;
    // The header comes first in the file but is made after the faces, because the index map is
    // filled only while they are written. A refusal here ends the export with no file touched.
    if (header && !header->CreateHeader(indexMap, headerLines)) return false;

    const std::wstring objPath = path;
    const std::wstring folder = FolderPart(objPath);
    std::wstring stem, extension;
    const std::wstring fileName = FileNamePart(objPath);
    if (!SplitFileExtension(fileName, stem, extension, false)) stem = fileName;
    const std::wstring mtlName = stem + L".mtl";
    // The OBJ file is in place before the MTL file is begun, so a false result from the steps
    // below leaves the new OBJ file behind.
    if (!WriteObjFile(objPath, headerLines, stem, materials.Empty() ? nullptr : &mtlName, writer.m_buffers))
        return false;
    if (materials.Empty()) return true;

    // The MTL file and the textures.
    TextureNames textures(folder);
    const std::string mtl = materials.MtlText(textures);
    ReplacingFile out(folder + mtlName);
    if (!out.IsOpen()) return false;
    out.Write(mtl);
    if (!out.Commit()) return false;
    // Textures are copied last, once the MTL file that names them is in place.
    textures.Copy();
    return true;
}

}  // namespace Ky
