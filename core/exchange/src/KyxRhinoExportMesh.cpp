// The 3dm writer's meshes, point sets, polylines, materials and texture files.
#include <set>
#include <stdexcept>
#include <tuple>

#include "KyaMeshPrimitive.h"
#include "RhinoFileColor.h"
#include "kyexchange/KyxRhinoExporter.h"
#include "kyfoundation/Path.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymTexture.h"
#include "kywin32/FileApi.h"
#include "kywin32/ShellPath.h"

namespace Ky {

namespace {

using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using TriangleArray = KyaMeshPrimitive::TriangleArray;
using IndexArray = KyaMeshPrimitive::IndexArray;

using detail::FileColor;

// Absent, the vertex index array itself, or equal to it triangle by triangle.
bool IsShared(const TriangleArray* a, const TriangleArray& vertexIndices)
{
    // The address is compared first, which spares the walk through the triangles when both names
    // mean one array.
    return !a || a == &vertexIndices || *a == vertexIndices;
}

// The pointer form of get gives null when the array holds the other kind. So of PerCorner and
// PerTriangle at most one is non-null for the same array, and both are null when it is absent.
const TriangleArray* PerCorner(const std::shared_ptr<const IndexArray>& a)
{
    return a ? boost::get<TriangleArray>(a.get()) : nullptr;
}

const std::vector<size_t>* PerTriangle(const std::shared_ptr<const IndexArray>& a)
{
    return a ? boost::get<std::vector<size_t>>(a.get()) : nullptr;
}

// A missing array holds nothing, so every index into it is outside.
template <class T>
const std::vector<T>& OrEmpty(const std::shared_ptr<const std::vector<T>>& a)
{
    // The result is a reference, so an empty vector must exist to refer to. When the array is
    // present, some owner other than the argument has to keep it alive, here the mesh primitive.
    static const std::vector<T> empty;
    return a ? *a : empty;
}

// Used for every index read from the mesh data while the corners are built, so a bad index ends
// the conversion with an exception instead of reading past the array.
template <class T>
const T& At(const std::vector<T>& a, size_t i)
{
    if (i >= a.size()) throw std::out_of_range("invalid vector subscript");
    return a[i];
}

// Everything that can differ between two corners at one mesh vertex. Corners with equal keys share
// one output vertex. The comparison is exact, so normals that differ in the last digit give two
// vertices.
struct CornerKey {
    size_t vertex;
    ON_3dVector normal;
    unsigned int colour;
    ON_2dPoint uv;
    bool operator<(const CornerKey& o) const
    {
        // The fields are compared in turn, and a later one decides only when all before it are
        // equal. The map needs such a consistent order to recognise equal keys.
        if (vertex != o.vertex) return vertex < o.vertex;
        if (normal != o.normal) return normal < o.normal;
        if (colour != o.colour) return colour < o.colour;
        return uv < o.uv;
    }
};

// Appends fill until index is valid: with 3 elements and index 5 it adds three, leaving 6. An
// array that is already long enough is left alone.
template <class T>
void GrowTo(ON_SimpleArray<T>& a, int index, const T& fill)
{
    while (a.Count() <= index) a.Append(fill);
}

std::wstring FileNamePart(const std::wstring& path)
{
    std::wstring folder, name;
    SplitFileName(path, folder, name);
    return name;
}

}  // namespace

// Materials are ordered by what they contain and not by their address, so separate material
// objects that compare equal share one table entry if their texture paths are equal too.
bool KyxRhinoExporter::MaterialKey::operator<(const MaterialKey& other) const
{
    const int c = ON_Material::Compare(*material, *other.material);
    if (c != 0) return c < 0;
    return texturePath < other.texturePath;
}

// Writes a mesh in one of two ways. If normals, colours and UVs use the same indices as the
// positions, vertex numbers are kept. Otherwise each distinct combination at a corner becomes a
// vertex of its own, because the output mesh has a single index per corner for all attributes.
void KyxRhinoExporter::ConvertKymMeshToRhino(boost::intrusive_ptr<const KymMesh> mesh, RhinoExportCrit& crit)
{
    const auto primitive = mesh->GetPrimitive();
    if (!primitive) return;
    const auto& vertices = OrEmpty(primitive->GetVertexArray());
    const auto& normals = OrEmpty(primitive->GetNormalArray());
    const auto& colours = OrEmpty(primitive->GetColorArray());
    const auto& uvs = OrEmpty(primitive->GetTextureUVArray());
    const auto& triangles = OrEmpty(primitive->GetVertexIndexArray());
    const auto normalIndex = primitive->GetNormalIndexArray();
    const auto colorIndex = primitive->GetColorIndexArray();
    const auto uvIndexArray = primitive->GetTextureUVIndexArray();
    const TriangleArray* normalPerCorner = PerCorner(normalIndex);
    const std::vector<size_t>* normalPerTriangle = PerTriangle(normalIndex);
    const TriangleArray* colorPerCorner = PerCorner(colorIndex);
    const std::vector<size_t>* colorPerTriangle = PerTriangle(colorIndex);
    const TriangleArray* uvIndex = uvIndexArray.get();
    const bool anyColor = colorPerCorner || colorPerTriangle;

    const int T = static_cast<int>(triangles.size());
    const int V = static_cast<int>(vertices.size());
    // A colour per triangle rules out keeping the vertices, since two triangles of different
    // colour may meet at one. A normal per triangle does not, because it can be stored with the
    // face.
    const bool inPlace = IsShared(normalPerCorner, triangles) && IsShared(colorPerCorner, triangles) &&
                         IsShared(uvIndex, triangles) && !colorPerTriangle;
    // The second form reserves room for the worst case, in which no corner is shared. Two
    // triangles with a common side have 6 corners, of which 4 to 6 remain as vertices when that
    // side's vertex indices are shared.
    ON_Mesh* out = inPlace ? new ON_Mesh(T, V, normalPerCorner != nullptr, uvIndex != nullptr)
                           : new ON_Mesh(T, 3 * T, normalPerCorner != nullptr, uvIndex != nullptr);
    // The mesh goes to crit before it is filled. At may throw below, and crit's destructor then
    // frees the unfinished mesh.
    crit.meshes.emplace_back(out, mesh);
    if (inPlace) {
        // Vertices no triangle uses keep their positions.
        out->m_V.SetCount(V);
        for (int i = 0; i < V; ++i) out->m_V[i] = ON_3fPoint(vertices[static_cast<size_t>(i)]);
        if (normalPerCorner) {
            // SetCount does not set the new elements, so each normal is zeroed first. A vertex no
            // triangle uses keeps the zero, and the array stays as long as m_V.
            out->m_N.SetCount(V);
            for (int i = 0; i < V; ++i) out->m_N[i] = ON_3fVector(0, 0, 0);
        }
        if (colorPerCorner) {
            out->m_C.SetCount(V);
            for (int i = 0; i < V; ++i) out->m_C[i] = ON_Color(0, 0, 0, 0);
        }
        if (uvIndex) {
            out->m_T.SetCount(V);
            for (int i = 0; i < V; ++i) out->m_T[i] = ON_2fPoint(0, 0);
        }
    } else if (anyColor) {
        out->m_C.Reserve(static_cast<size_t>(3 * T));
    }
    if (normalPerTriangle) {
        out->m_FN.SetCount(T);
        for (int t = 0; t < T; ++t) {
            const size_t i = (*normalPerTriangle)[static_cast<size_t>(t)];
            out->m_FN[t] = i < normals.size() ? ON_3fVector(normals[i]) : ON_3fVector(0, 0, 0);
        }
    }

    // Maps each corner key to its output vertex. It stays empty when the vertex numbers are kept.
    std::map<CornerKey, int> corners;
    for (int t = 0; t < T; ++t) {
        const size_t ts = static_cast<size_t>(t);
        int index[3];
        for (int k = 0; k < 3; ++k) {
            const size_t v = triangles[ts].index[k];
            const ON_3dPoint& point = At(vertices, v);
            // An attribute the mesh lacks keeps this neutral value at every corner, so it never
            // splits a vertex.
            ON_3dVector normal(0, 0, 0);
            if (normalPerCorner)
                normal = At(normals, At(*normalPerCorner, ts).index[k]);
            else if (normalPerTriangle)
                normal = At(normals, At(*normalPerTriangle, ts));
            ON_Color colour(0, 0, 0, 0);
            if (colorPerCorner)
                colour = At(colours, At(*colorPerCorner, ts).index[k]);
            else if (colorPerTriangle)
                colour = At(colours, At(*colorPerTriangle, ts));
            ON_2dPoint uv(0, 0);
            if (uvIndex) uv = At(uvs, At(*uvIndex, ts).index[k]);

            int i = static_cast<int>(v);
            if (!inPlace) {
                // The size is read before the insertion, so a new key gets the next free number
                // and a known key gives back its old one. A first triangle gets 0, 1, 2; a second
                // that repeats two of those corners reuses their numbers and adds only 3.
                const auto [it, added] = corners.try_emplace(
                    CornerKey{v, normal, static_cast<unsigned int>(colour), uv}, static_cast<int>(corners.size()));
                i = it->second;
            }
            out->SetVertex(i, point);
            if (normalPerCorner) {
                ON_3dVector unit = normal;
                // Unitize fails on a zero vector, which is then written as it is. The key above
                // holds the normal before scaling, so (0,0,1) and (0,0,2) at one vertex stay two
                // vertices.
                if (!unit.Unitize()) unit = normal;
                GrowTo(out->m_N, i, ON_3fVector(0, 0, 0));
                out->m_N[i] = ON_3fVector(unit);
            }
            if (anyColor) {
                const ON_Color written = FileColor(colour);
                // With new vertex numbers, a corner seen for the first time has exactly the index
                // of the next free colour, and a repeated one overwrites its colour with the same
                // value. An index beyond that would mean the colours are out of step with the
                // vertices.
                if (i == out->m_C.Count())
                    out->m_C.Append(written);
                else if (i < out->m_C.Count())
                    out->m_C[i] = written;
                else
                    throw std::runtime_error("invalid color index");
            }
            if (uvIndex) {
                GrowTo(out->m_T, i, ON_2fPoint(0, 0));
                out->m_T[i] = ON_2fPoint(static_cast<float>(uv.x), static_cast<float>(uv.y));
            }
            index[k] = i;
        }
        // Faces keep the order of the source triangles, so a normal stored per face at t belongs
        // to this triangle.
        out->SetTriangle(t, index[0], index[1], index[2]);
    }
}

void KyxRhinoExporter::ConvertKymPointSetToRhino(boost::intrusive_ptr<const KymPointSet> pointSet,
                                                 RhinoExportCrit& crit)
{
    // The cloud is handed to crit before it is filled, so it is freed if a later step throws.
    auto* cloud = new ON_PointCloud;
    crit.pointClouds.emplace_back(cloud, pointSet);
    for (const auto& p : pointSet->GetPoints()) cloud->m_P.Append(ON_3dPoint(p.x, p.y, p.z));
    for (const auto& n : pointSet->GetNormals()) cloud->m_N.Append(ON_3dVector(n.x, n.y, n.z));
    for (const auto& c : pointSet->GetColors()) cloud->m_C.Append(FileColor(c));
}

void KyxRhinoExporter::ConvertKymPolylineToRhino(boost::intrusive_ptr<const KymPolyline> polyline,
                                                 RhinoExportCrit& crit)
{
    // The curve takes a copy of the points, so this local array may go. The result joins the edge
    // curves in crit.curves, paired with the polyline as its source shape.
    ON_3dPointArray points;
    for (const auto& p : polyline->GetPoints()) points.Append(p);
    crit.curves.emplace_back(new ON_PolylineCurve(points), polyline);
}

// The material must not be null. Search and insertion both build their key here, so they cannot
// drift apart.
KyxRhinoExporter::MaterialKey KyxRhinoExporter::GetMaterialKey(boost::intrusive_ptr<const KymMaterial> material,
                                                               boost::intrusive_ptr<const KymTexture> texture) const
{
    // Every texture is keyed by its URL, so that no texture shares a key with another or with none.
    return {material->GetPrimitive(0), texture ? texture->GetTextureUrl() : std::wstring()};
}

int KyxRhinoExporter::GetMaterialIndex(boost::intrusive_ptr<const KymMaterial> material,
                                       boost::intrusive_ptr<const KymTexture> texture) const
{
    const auto it = m_materialIndices.find(GetMaterialKey(material, texture));
    return it == m_materialIndices.end() ? -1 : it->second;
}

// Returns the material's index in the model's table, adding an entry at first use. Without a
// usable material it returns -1 and passes the shape's colour through, and the caller then groups
// the shape by colour.
int KyxRhinoExporter::ConvertKymMaterialToRhino(boost::intrusive_ptr<KymMaterial> material,
                                                boost::intrusive_ptr<KymTexture> texture, const ON_Color& colour,
                                                ON_Color& colourOut)
{
    if (!material || !material->GetPrimitive(0)) {
        colourOut = colour;
        return -1;
    }
    // Textures are added to this copy, which leaves the model's own material unchanged. The key
    // must also come from the original, since the added textures would make the copy compare
    // differently.
    auto copy = std::make_shared<ON_Material>(*material->GetPrimitive(0));
    if (const int found = GetMaterialIndex(material, texture); found >= 0) {
        colourOut = copy->m_diffuse;
        return found;
    }
    const auto& [colourFile, alphaFile] = SettleTextureFiles(texture);
    if (!colourFile.empty()) {
        ON_UUID alphaId = ON_nil_uuid;
        const bool hasAlpha = !alphaFile.empty();
        if (hasAlpha) {
            ON_Texture alpha;
            // Only the file name is stored, without its folder.
            alpha.m_filename = FileNamePart(alphaFile).c_str();
            alpha.m_bOn = false;
            alpha.m_type = ON_Texture::transparency_texture;
            alpha.m_mode = ON_Texture::decal_texture;
            // The alpha texture is added first because the colour texture refers to it by id. The
            // id is read from the entry inside the material, as AddTexture takes its argument by
            // const reference.
            alphaId = copy->m_textures[copy->AddTexture(alpha)].m_texture_id;
        }
        ON_Texture image;
        image.m_filename = FileNamePart(colourFile).c_str();
        image.m_bOn = true;
        if (hasAlpha) image.m_transparency_texture_id = alphaId;
        copy->AddTexture(image);
    }
    const int position = m_model->m_material_table.Count();
    ON_Material& entry = m_model->m_material_table.AppendNew();
    entry = *copy;
    // The assignment above has overwritten index and id with those of the source, so both are set
    // afterwards. The index must equal the entry's place in the table, since object attributes
    // refer to it by that number.
    entry.m_material_index = position;
    ON_CreateUuid(entry.m_material_id);
    colourOut = copy->m_diffuse;
    m_materials.push_back(copy);
    m_materialIndices[GetMaterialKey(material, texture)] = position;
    return position;
}

// Returns the colour file and the alpha file for a texture, either of them empty if there is none.
// The result is stored per URL, failures included, so a texture used by several materials is
// written once and a failed copy is not tried again.
const std::pair<std::wstring, std::wstring>& KyxRhinoExporter::SettleTextureFiles(
    boost::intrusive_ptr<KymTexture> texture)
{
    const std::wstring url = texture ? texture->GetTextureUrl() : std::wstring();
    if (auto it = m_textureFiles.find(url); it != m_textureFiles.end()) return it->second;
    std::wstring folder, fileName;
    SplitFileName(m_path, folder, fileName);

    std::wstring colourFile;
    if (auto* memory = dynamic_cast<KymMemTexture*>(texture.get())) {
        if (memory->Load()) {
            // A texture held in memory has no file name of its own, so its URL serves as one, in
            // the folder of the 3dm file.
            colourFile = folder + url + L".png";
            if (!memory->CopyTextureFile(colourFile)) colourFile.clear();
        }
    } else if (auto* file = dynamic_cast<KymFileTexture*>(texture.get())) {
        const std::wstring& source = file->GetTextureFilePath();
        std::wstring sourceFolder, name;
        SplitFileName(source, sourceFolder, name);
        // A relative path of "." means that the source already lies in the output folder. It is
        // then used in place, without a copy.
        wchar_t relative[MAX_PATH] = {};
        if (!sourceFolder.empty() && !folder.empty() &&
            PathRelativePathToW(relative, sourceFolder.c_str(), FILE_ATTRIBUTE_DIRECTORY, folder.c_str(),
                                FILE_ATTRIBUTE_DIRECTORY) &&
            std::wstring(relative) == L".") {
            colourFile = source;
        } else {
            colourFile = folder + name;
            if (PathFileExistsW(colourFile.c_str())) {
                std::wstring stem, extension;
                if (!SplitFileExtension(name, stem, extension, false)) {
                    stem = name;
                    extension.clear();
                }
                // Counts up until a free name is found, so that an existing file is not
                // overwritten. If "brick" has no extension and is taken, "brick_0" is tried, then
                // "brick_1".
                for (int n = 0;; ++n) {
                    colourFile = folder + stem + L"_" + std::to_wstring(n) + extension;
                    if (!PathFileExistsW(colourFile.c_str())) break;
                }
            }
            if (!file->CopyTextureFile(colourFile)) colourFile.clear();
        }
    }
    std::wstring alphaFile;
    // The hook runs only when a colour file exists, as it works from that file's path. The alpha
    // name stays empty unless the hook fills it.
    if (!colourFile.empty()) AlphaImageSavingHook()(colourFile, alphaFile);
    return m_textureFiles[url] = {colourFile, alphaFile};
}

KyuHook<KyxAlphaImageSaving>& AlphaImageSavingHook()
{
    // constinit makes the hook ready before any dynamic initialiser runs, so code that runs during
    // static initialisation can already use it. Every caller gets this one object.
    static constinit KyuHook<KyxAlphaImageSaving> hook("the alpha image writer");
    return hook;
}

}  // namespace Ky
