// The OBJ reader: the file read whole, its lines parsed in parallel into per-thread records, then applied in line
// order on the calling thread; the faces of each mesh become triangles in parallel.
#include "kyexchange/KyxObjImporter.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "KyaMeshPrimitive.h"
#include "ObjFaces.h"
#include "ObjText.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"

namespace Ky {

boost::intrusive_ptr<KymFileTexture> KyxObjElementCreator::OnCreateTexture(boost::intrusive_ptr<KymModel> model)
{
    return model->Create<KymFileTexture>();
}

boost::intrusive_ptr<KymMesh> KyxObjElementCreator::OnCreateMesh(boost::intrusive_ptr<KymModel> model)
{
    return model->Create<KymMesh>();
}

boost::intrusive_ptr<KymMaterial> KyxObjElementCreator::OnCreateMaterial(boost::intrusive_ptr<KymModel> model)
{
    return model->Create<KymMaterial>();
}

namespace {

using ObjText::ReadDouble;
using ObjText::ReadInt;

class DefaultCreator final : public KyxObjElementCreator {};

// A line split at its first space: the keyword, and the rest after the run of spaces.
struct SplitLine {
    const char* keyword;
    std::size_t keywordLength;
    char* rest;
};

SplitLine Split(char* line)
{
    char* p = line;
    while (*p && *p != ' ') ++p;
    SplitLine s{line, static_cast<std::size_t>(p - line), p};
    while (*s.rest == ' ') ++s.rest;
    return s;
}

bool Is(const SplitLine& s, const char* keyword)
{
    return s.keywordLength == std::strlen(keyword) && std::memcmp(s.keyword, keyword, s.keywordLength) == 0;
}

// The next space-separated token, ended in place; null when none is left.
char* NextToken(char*& p)
{
    while (*p == ' ') ++p;
    if (!*p) return nullptr;
    char* token = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
    return token;
}

template <int N>
void ReadNumbers(char* rest, double (&out)[N])
{
    for (int i = 0; i < N; ++i) {
        const char* token = NextToken(rest);
        out[i] = token ? ReadDouble(token) : 0.0;
    }
}

enum class Kind : std::uint8_t { Vertex, Texture, Normal, Face, MtlLib, Group, UseMtl, Comment };

struct Event {
    Kind kind;
    std::uint32_t index;  // into the thread's list of that kind
};

struct ThreadRecords {
    std::vector<Event> events;
    std::vector<ON_3dPoint> vertices;
    std::vector<ON_2dPoint> textures;
    std::vector<ON_3dVector> normals;
    std::vector<ObjFaces::Face> faces;  // first: into the thread's corners
    std::vector<ObjFaces::Corner> corners;
    std::vector<std::string> texts;
};

void ParseLine(char* line, ThreadRecords& r)
{
    const SplitLine s = Split(line);
    if (s.keywordLength == 0) return;
    auto event = [&](Kind kind, std::size_t index) { r.events.push_back({kind, static_cast<std::uint32_t>(index)}); };
    if (Is(s, "v")) {
        double c[3];
        ReadNumbers(s.rest, c);
        event(Kind::Vertex, r.vertices.size());
        r.vertices.emplace_back(c[0], c[1], c[2]);
    } else if (Is(s, "vt")) {
        double c[2];
        ReadNumbers(s.rest, c);
        event(Kind::Texture, r.textures.size());
        r.textures.emplace_back(c[0], c[1]);
    } else if (Is(s, "vn")) {
        double c[3];
        ReadNumbers(s.rest, c);
        event(Kind::Normal, r.normals.size());
        r.normals.emplace_back(c[0], c[1], c[2]);
    } else if (Is(s, "f")) {
        ObjFaces::Face face;
        face.first = r.corners.size();
        char* rest = s.rest;
        while (char* token = NextToken(rest)) {
            ObjFaces::Corner corner{{0, 0, 0}};
            char* part = token;
            for (int kind = 0; kind < 3; ++kind) {
                char* slash = std::strchr(part, '/');
                if (slash) *slash = '\0';
                corner.ref[kind] = ReadInt(part);
                if (!slash) break;
                part = slash + 1;
            }
            r.corners.push_back(corner);
            ++face.count;
        }
        event(Kind::Face, r.faces.size());
        r.faces.push_back(face);
    } else if (*s.rest) {
        Kind kind;
        if (Is(s, "g"))
            kind = Kind::Group;
        else if (Is(s, "usemtl"))
            kind = Kind::UseMtl;
        else if (Is(s, "mtllib"))
            kind = Kind::MtlLib;
        else if (Is(s, "#"))
            kind = Kind::Comment;
        else
            return;
        event(kind, r.texts.size());
        r.texts.emplace_back(s.rest);
    }
}

// A file name the MTL file gives that stands on its own: "/x", "\x" or "C:x".
bool IsAbsoluteName(const std::string& name)
{
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return true;
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::wstring Wide(const std::string& text)
{
    std::wstring out;
    ConvertMBS2Unicode(text, out);
    return out;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    ConvertUnicode2MBS(text, out);
    return out;
}

std::wstring FolderOf(const std::wstring& path)
{
    std::wstring folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

struct Entry {
    boost::intrusive_ptr<KymMaterial> material;
    boost::intrusive_ptr<KymFileTexture> texture;
};

class MtlTable {
public:
    MtlTable(KyxObjElementCreator& creator, boost::intrusive_ptr<KymModel> model)
        : m_creator(creator), m_model(std::move(model))
    {
    }

    void ReadMtl(const std::wstring& path)
    {
        KyuTextFileReader reader;
        if (!reader.Read(Narrow(path))) return;
        reader.ConnectLine('\\');
        const std::wstring folder = FolderOf(path);
        Entry* selected = nullptr;
        for (std::size_t i = 0; i < reader.GetLineNum(); ++i) {
            const SplitLine s = Split(reader.GetModifiableLine(i));
            if (Is(s, "newmtl")) {
                if (!*s.rest) continue;
                selected = &m_materials[s.rest];
                selected->material = m_creator.OnCreateMaterial(m_model);
                continue;
            }
            if (!selected || !selected->material) continue;
            if (Is(s, "Ka") || Is(s, "Kd") || Is(s, "Ks")) {
                double c[3];
                ReadNumbers(s.rest, c);
                auto m = selected->material->GetModifiablePrimitive(0);
                ON_Color& colour = s.keyword[1] == 'a' ? m->m_ambient : s.keyword[1] == 'd' ? m->m_diffuse : m->m_specular;
                colour.SetFractionalRGB(c[0], c[1], c[2]);
            } else if (Is(s, "Ns")) {
                double n[1];
                ReadNumbers(s.rest, n);
                selected->material->GetModifiablePrimitive(0)->SetShine(ON_Material::MaxShine() * n[0] * 0.0078125);
            } else if (Is(s, "map_Kd")) {
                if (!*s.rest) continue;
                const std::string name = s.rest;
                auto texture = m_creator.OnCreateTexture(m_model);
                texture->SetTextureFilePath(IsAbsoluteName(name) ? Wide(name) : folder + Wide(name));
                selected->texture = texture;
            }
        }
    }

    KyxObjElementCreator& m_creator;
    boost::intrusive_ptr<KymModel> m_model;
    std::map<std::string, Entry> m_materials;
};

// Static runs of at most ceil(n / T) items, one per thread in thread order.
template <class Body>
void ForEachRun(std::size_t n, int threads, Body body)
{
    const std::size_t chunk = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int t = 0; t < threads; ++t)
        body(t, std::min(n, static_cast<size_t>(t) * chunk), std::min(n, static_cast<size_t>(t + 1) * chunk));
}

}  // namespace

KyxObjImporter::KyxObjImporter() : m_creator(std::make_shared<DefaultCreator>()) {}

bool KyxObjImporter::Import(const wchar_t* path, boost::intrusive_ptr<KymModel> model,
                            std::vector<boost::intrusive_ptr<KymMesh>>& meshes)
{
    m_comments.clear();
    KyuTextFileReader reader;
    if (!reader.Read(Narrow(path))) return false;
    reader.ConnectLine('\\');

    // Parse in parallel.
    const std::size_t lineCount = reader.GetLineNum();
    const int threads = std::max(1, std::min<int>(omp_get_max_threads(), static_cast<int>(std::max<std::size_t>(lineCount / 256, 1))));
    std::vector<ThreadRecords> records(static_cast<size_t>(threads));
    ForEachRun(lineCount, threads, [&](int t, std::size_t from, std::size_t to) {
        auto& r = records[static_cast<size_t>(t)];
        r.events.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) ParseLine(reader.GetModifiableLine(i), r);
    });

    MtlTable state(*m_creator, model);
    const Entry defaultEntry{m_creator->OnCreateMaterial(model), nullptr};
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto textures = std::make_shared<std::vector<ON_2dPoint>>();
    auto normals = std::make_shared<std::vector<ON_3dVector>>();
    {
        std::size_t nv = 0, nt = 0, nn = 0;
        for (const auto& r : records) {
            nv += r.vertices.size();
            nt += r.textures.size();
            nn += r.normals.size();
        }
        vertices->reserve(nv);
        textures->reserve(nt);
        normals->reserve(nn);
    }

    // Faces of every thread in one list; a mesh owns a run of it.
    std::vector<ObjFaces::Face> faces;
    std::vector<ObjFaces::Corner> corners;
    struct Range {
        boost::intrusive_ptr<KymMesh> mesh;
        boost::intrusive_ptr<KyaMesh> primitive;
        std::size_t begin, end;
    };
    std::vector<Range> ranges;
    std::string group;
    Entry current = defaultEntry;
    const std::wstring folder = FolderOf(path);

    auto createMesh = [&] {
        if (!ranges.empty()) ranges.back().end = faces.size();
        auto mesh = m_creator->OnCreateMesh(model);
        mesh->SetName(Wide(group));
        boost::intrusive_ptr<KyaMesh> primitive(new KyaMesh);
        primitive->SetVertexArray(vertices);
        primitive->SetTextureUVArray(textures);
        primitive->SetNormalArray(normals);
        primitive->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
        primitive->SetTextureUVIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
        primitive->SetNormalIndexArray(
            std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<KyaMeshPrimitive::TriangleIndex>()));
        mesh->SetPrimitive(primitive);
        mesh->SetMaterial(current.material);
        mesh->SetTexture(current.texture);
        meshes.push_back(mesh);
        ranges.push_back({mesh, primitive, faces.size(), faces.size()});
    };

    for (auto& r : records) {
        for (const Event& e : r.events) {
            switch (e.kind) {
            case Kind::Vertex: vertices->push_back(r.vertices[e.index]); break;
            case Kind::Texture: textures->push_back(r.textures[e.index]); break;
            case Kind::Normal: normals->push_back(r.normals[e.index]); break;
            case Kind::Face: {
                if (ranges.empty()) createMesh();
                ObjFaces::Face face = r.faces[e.index];
                const std::size_t first = face.first;
                face.first = corners.size();
                corners.insert(corners.end(), r.corners.begin() + static_cast<std::ptrdiff_t>(first),
                               r.corners.begin() + static_cast<std::ptrdiff_t>(first + face.count));
                face.counts[0] = static_cast<std::int32_t>(vertices->size());
                face.counts[1] = static_cast<std::int32_t>(textures->size());
                face.counts[2] = static_cast<std::int32_t>(normals->size());
                faces.push_back(face);
                break;
            }
            case Kind::MtlLib: state.ReadMtl(folder + Wide(r.texts[e.index])); break;
            case Kind::Group:
                group = r.texts[e.index];
                createMesh();
                break;
            case Kind::UseMtl: {
                auto [it, added] = state.m_materials.try_emplace(r.texts[e.index]);
                current = it->second;
                createMesh();
                break;
            }
            case Kind::Comment: m_comments.push_back(r.texts[e.index]); break;
            }
        }
        r = ThreadRecords();
    }
    if (!ranges.empty()) ranges.back().end = faces.size();

    // Triangles, mesh by mesh.
    for (auto& range : ranges) {
        ObjFaces::Triangles triangles;
        ObjFaces::Triangulate(faces, range.begin, range.end, corners, *vertices, triangles);
        auto& v = *range.primitive->GetModifiableVertexIndexArray();
        auto& t = *range.primitive->GetModifiableTextureUVIndexArray();
        auto& n = boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(*range.primitive->GetModifiableNormalIndexArray());
        v.insert(v.end(), triangles.vertex.begin(), triangles.vertex.end());
        t.insert(t.end(), triangles.uv.begin(), triangles.uv.end());
        n.insert(n.end(), triangles.normal.begin(), triangles.normal.end());
    }

    // Meshes without triangles leave the list; incomplete normals are computed, incomplete UVs dropped.
    std::vector<boost::intrusive_ptr<KymMesh>> kept;
    for (auto& mesh : meshes) {
        auto primitive = mesh->GetPrimitive();
        if (!primitive || !primitive->GetVertexIndexArray() || primitive->GetVertexIndexArray()->empty()) continue;
        const std::size_t count = primitive->GetVertexIndexArray()->size();
        const auto normalIndex = primitive->GetNormalIndexArray();
        const auto* perCorner =
            normalIndex ? boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(normalIndex.get()) : nullptr;
        const std::size_t normalCount =
            !normalIndex ? 0 : perCorner ? perCorner->size() : boost::get<std::vector<size_t>>(*normalIndex).size();
        if (normalCount != count) mesh->GetModifiablePrimitive()->CreateNormalPerVertex();
        const auto uvIndex = primitive->GetTextureUVIndexArray();
        if (!uvIndex || uvIndex->size() != count) {
            auto modifiable = mesh->GetModifiablePrimitive();
            modifiable->SetTextureUVArray(nullptr);
            modifiable->SetTextureUVIndexArray(nullptr);
        }
        kept.push_back(mesh);
    }
    meshes = std::move(kept);
    return true;
}

}  // namespace Ky
