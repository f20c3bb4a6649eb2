// The OBJ reader: the file read whole, its lines parsed in parallel into per-thread records, then applied in line
// order on the calling thread; the faces of each mesh become triangles in parallel.
#include "kyexchange/KyxObjImporter.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "KyaMeshPrimitive.h"
#include "ObjFaces.h"
#include "ObjParse.h"
#include "ObjText.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"

namespace Ky {

// The importer and its material table make textures, meshes and materials only through these three
// methods, and the model passed in creates each element.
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

using ObjParse::Is;
using ObjParse::Kind;
using ObjParse::ReadNumbers;
using ObjParse::Split;
using ObjParse::SplitLine;

// Overrides nothing, so an importer starts out with the three creation methods above.
class DefaultCreator final : public KyxObjElementCreator {};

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

using ObjText::Narrow;

// Callers put a file name straight after the result and add no separator of their own.
std::wstring FolderOf(const std::wstring& path)
{
    std::wstring folder, name;
    SplitFileName(path, folder, name);
    return folder;
}

// What "usemtl" selects. The texture stays null when the material has no "map_Kd" line.
struct Entry {
    boost::intrusive_ptr<KymMaterial> material;
    boost::intrusive_ptr<KymFileTexture> texture;
};

// The materials by name, gathered from the MTL files an OBJ file names. One table lives through a
// whole import, so several "mtllib" lines add to the same map. It keeps only a reference to the
// creator, which must outlive it.
class MtlTable {
public:
    MtlTable(KyxObjElementCreator& creator, boost::intrusive_ptr<KymModel> model)
        : m_creator(creator), m_model(std::move(model))
    {
    }

    void ReadMtl(const std::wstring& path)
    {
        KyuTextFileReader reader;
        // An MTL file that cannot be read leaves the table as it was, and the import goes on.
        if (!reader.Read(Narrow(path))) return;
        // A backslash at the end of a line continues it on the next, so the lines have to be
        // joined before Split sees them.
        reader.ConnectLine('\\');
        const std::wstring folder = FolderOf(path);
        // Points into the std::map, where adding further materials does not move existing entries.
        Entry* selected = nullptr;
        for (std::size_t i = 0; i < reader.GetLineNum(); ++i) {
            const SplitLine s = Split(reader.GetModifiableLine(i));
            if (Is(s, "newmtl")) {
                if (!*s.rest) continue;
                selected = &m_materials[s.rest];
                selected->material = m_creator.OnCreateMaterial(m_model);
                continue;
            }
            // A property before the first "newmtl" has no material to go to and is skipped, as it
            // is when the creator returned none.
            if (!selected || !selected->material) continue;
            if (Is(s, "Ka") || Is(s, "Kd") || Is(s, "Ks")) {
                double c[3];
                ReadNumbers(s.rest, c, 3);
                auto m = selected->material->GetModifiablePrimitive(0);
                // The second letter of the keyword picks the colour: 'a' ambient, 'd' diffuse,
                // otherwise specular.
                ON_Color& colour = s.keyword[1] == 'a'   ? m->m_ambient
                                   : s.keyword[1] == 'd' ? m->m_diffuse
                                                         : m->m_specular;
                colour.SetFractionalRGB(c[0], c[1], c[2]);
            } else if (Is(s, "Ns")) {
                double n[1];
                ReadNumbers(s.rest, n, 1);
                // The factor is 1/128: an "Ns" of 128 gives MaxShine() and 64 gives half of it.
                selected->material->GetModifiablePrimitive(0)->SetShine(ON_Material::MaxShine() * n[0] * 0.0078125);
            } else if (Is(s, "map_Kd")) {
                if (!*s.rest) continue;
                const std::string name = s.rest;
                auto texture = m_creator.OnCreateTexture(m_model);
                // A relative name is taken from the folder of the MTL file, which may differ from
                // that of the OBJ file.
                texture->SetTextureFilePath(IsAbsoluteName(name) ? Wide(name) : folder + Wide(name));
                selected->texture = texture;
            }
        }
    }

    KyxObjElementCreator& m_creator;
    boost::intrusive_ptr<KymModel> m_model;
    std::map<std::string, Entry> m_materials;
};

}  // namespace

KyxObjImporter::KyxObjImporter() : m_creator(std::make_shared<DefaultCreator>()) {}

// Returns false only when the OBJ file cannot be read; meshes is then unchanged, but the old
// comments are already gone. Otherwise new meshes are appended, and those the caller had in the
// list go through the same final filter.
bool KyxObjImporter::Import(const wchar_t* path, boost::intrusive_ptr<KymModel> model,
                            std::vector<boost::intrusive_ptr<KymMesh>>& meshes)
{
    m_comments.clear();
    KyuTextFileReader reader;
    if (!reader.Read(Narrow(path))) return false;
    reader.ConnectLine('\\');

    ObjParse::Records file = ObjParse::Parse(reader);
    auto& keywords = file.keywords;

    MtlTable state(*m_creator, model);
    const Entry defaultEntry{m_creator->OnCreateMaterial(model), nullptr};
    // The meshes share these three arrays and differ only in their index arrays, so the points are
    // stored once. The vectors in file are moved from here on; use the shared ones.
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>(std::move(file.vertices));
    auto textures = std::make_shared<std::vector<ON_2dPoint>>(std::move(file.textures));
    auto normals = std::make_shared<std::vector<ON_3dVector>>(std::move(file.normals));
    const auto& faces = file.faces;
    auto& corners = file.corners;

    // Every face belongs to the mesh created last before it; a face before any "g" or "usemtl" creates one.
    struct Range {
        boost::intrusive_ptr<KymMesh> mesh;
        boost::intrusive_ptr<KyaMesh> primitive;
        // Faces from begin up to, but not including, end. The end is provisional until the next
        // mesh is created or the keywords run out.
        std::size_t begin, end;
    };
    std::vector<Range> ranges;
    std::string group;
    Entry current = defaultEntry;
    const std::wstring folder = FolderOf(path);

    // Closes the open range at face number at and starts the next there. With "g a", four faces,
    // then "usemtl red", the first mesh gets faces 0 to 3 and the second begins at 4. It reads
    // group and current when called, so both must be set first.
    auto createMesh = [&](std::size_t at) {
        if (!ranges.empty()) ranges.back().end = at;
        auto mesh = m_creator->OnCreateMesh(model);
        mesh->SetName(Wide(group));
        boost::intrusive_ptr<KyaMesh> primitive(new KyaMesh);
        primitive->SetVertexArray(vertices);
        primitive->SetTextureUVArray(textures);
        primitive->SetNormalArray(normals);
        primitive->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
        primitive->SetTextureUVIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>());
        // The normal index array is a variant. It has to hold the triangle form from the start,
        // because the boost::get on it below throws for the other form.
        primitive->SetNormalIndexArray(
            std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<KyaMeshPrimitive::TriangleIndex>()));
        mesh->SetPrimitive(primitive);
        mesh->SetMaterial(current.material);
        mesh->SetTexture(current.texture);
        meshes.push_back(mesh);
        ranges.push_back({mesh, primitive, at, at});
    };

    for (auto& keyword : keywords) {
        // Faces came before any mesh existed. Their mesh is made before this keyword takes effect,
        // so it has the default material and an empty name.
        if (ranges.empty() && keyword.faceIndex > 0) createMesh(0);
        switch (keyword.kind) {
            case Kind::MtlLib:
                // Read at its place in the line order, so the "usemtl" lines after it find the new
                // materials.
                state.ReadMtl(folder + Wide(keyword.text));
                break;
            case Kind::Group:
                group = keyword.text;
                createMesh(keyword.faceIndex);
                break;
            case Kind::UseMtl: {
                auto [it, added] = state.m_materials.try_emplace(keyword.text);
                // A copy of the entry, which stays in force across later "g" lines until the next
                // "usemtl".
                current = it->second;
                createMesh(keyword.faceIndex);
                break;
            }
            case Kind::Comment:
                m_comments.push_back(std::move(keyword.text));
                break;
        }
    }
    // Covers a file whose faces have no keyword after them, where the loop above had no chance to
    // create the mesh.
    if (ranges.empty() && !faces.empty()) createMesh(0);
    if (!ranges.empty()) ranges.back().end = faces.size();

    // Triangles, mesh by mesh.
    for (auto& range : ranges) {
        ObjFaces::Triangles triangles;
        ObjFaces::Triangulate(faces, range.begin, range.end, corners, *vertices, triangles);
        auto& v = *range.primitive->GetModifiableVertexIndexArray();
        auto& t = *range.primitive->GetModifiableTextureUVIndexArray();
        auto& n =
            boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(*range.primitive->GetModifiableNormalIndexArray());
        auto append = [](KyaMeshPrimitive::TriangleArray& to, KyaMeshPrimitive::TriangleArray& from) {
            // An empty target takes over the new storage without copying the triangles.
            if (to.empty())
                to.swap(from);
            else
                to.insert(to.end(), from.begin(), from.end());
        };
        append(v, triangles.vertex);
        append(t, triangles.uv);
        append(n, triangles.normal);
    }

    // Meshes without triangles leave the list; incomplete normals are computed, incomplete UVs dropped.
    std::vector<boost::intrusive_ptr<KymMesh>> kept;
    for (auto& mesh : meshes) {
        auto primitive = mesh->GetPrimitive();
        // Drops, for example, the first mesh of "g a" directly followed by "usemtl red": both
        // start at the same face, so its range is empty.
        if (!primitive || !primitive->GetVertexIndexArray() || primitive->GetVertexIndexArray()->empty()) continue;
        const std::size_t count = primitive->GetVertexIndexArray()->size();
        const auto normalIndex = primitive->GetNormalIndexArray();
        const auto* perCorner =
            normalIndex ? boost::get<std::vector<KyaMeshPrimitive::TriangleIndex>>(normalIndex.get()) : nullptr;
        // Counts the entries in whichever of its two forms the variant holds; a missing array
        // counts as 0.
        const std::size_t normalCount = !normalIndex ? 0
                                        : perCorner  ? perCorner->size()
                                                     : boost::get<std::vector<size_t>>(*normalIndex).size();
        // Index entries belong to triangles by position. With 10 triangles but 8 normal entries
        // the pairing is lost, so the normals are computed anew instead of being filled in.
        if (normalCount != count) mesh->GetModifiablePrimitive()->CreateNormalPerVertex();
        const auto uvIndex = primitive->GetTextureUVIndexArray();
        if (!uvIndex || uvIndex->size() != count) {
            auto modifiable = mesh->GetModifiablePrimitive();
            // Clears the pointers of this mesh only; the UV array itself stays with the other
            // meshes that share it.
            modifiable->SetTextureUVArray(nullptr);
            modifiable->SetTextureUVIndexArray(nullptr);
        }
        kept.push_back(mesh);
    }
    meshes = std::move(kept);
    return true;
}

}  // namespace Ky
