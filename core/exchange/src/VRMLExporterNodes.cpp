// The VRML writer's node writers: shared arrays introduced by DEF, Shape nodes with face sets, line sets and point
// sets, materials, and texture URLs with the PNG files behind them.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kyexchange/VRMLExporter.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymTexture.h"
#include "kymodel/ModelHooks.h"

namespace Ky {

namespace {

// The components of one array element, colours as fractions.
int VRMLComponents(const ON_3dPoint& p, double* out)
{
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return 3;
}
int VRMLComponents(const ON_3fPoint& p, double* out)
{
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return 3;
}
int VRMLComponents(const ON_3dVector& p, double* out)
{
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return 3;
}
int VRMLComponents(const ON_3fVector& p, double* out)
{
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return 3;
}
int VRMLComponents(const ON_2dPoint& p, double* out)
{
    out[0] = p.x, out[1] = p.y;
    return 2;
}
// VRML colours run from 0 to 1, so ON_Color(51, 102, 255) comes out as 0.2 0.4 1. Alpha has no
// place in the result.
int VRMLComponents(const ON_Color& c, double* out)
{
    out[0] = c.FractionRed(), out[1] = c.FractionGreen(), out[2] = c.FractionBlue();
    return 3;
}

// The shine argument is a fraction from 0 to 1 and is scaled to openNURBS's own range: with its
// maximum of 255, 0.2 is stored as 51. Transparency keeps the default of the ON_Material
// constructor.
ON_Material VRMLMaterial(ON_Color ambient, ON_Color diffuse, ON_Color emission, ON_Color specular, double shine)
{
    ON_Material material;
    material.SetAmbient(ambient);
    material.SetDiffuse(diffuse);
    material.SetEmission(emission);
    material.SetSpecular(specular);
    material.SetShine(shine * ON_Material::MaxShine());
    return material;
}

}  // namespace

// Writes one node under a DEF name, so that a Shape further on can refer to it by USE. The
// VRMLComponents overload for T decides how many numbers a line holds; a new element type needs an
// overload that fills at most three. The list argument carries its own opening bracket, and the
// closing one is written here. A comma follows every element but the last, and an empty vector
// gives an empty list.
template <class T>
void VRMLExporter::WriteArray(const std::vector<T>& values, const char* node, const char* list, const std::string& id)
{
    BeginLine(0) << "DEF " << id << " " << node << " {";
    EndLine();
    BeginLine(1) << list;
    EndLine();
    for (std::size_t k = 0; k < values.size(); ++k) {
        double components[3];
        const int n = VRMLComponents(values[k], components);
        BeginLine(2);
        for (int c = 0; c < n; ++c) {
            if (c) m_crit->m_stream.put(' ');
            WriteNumber(components[c]);
        }
        if (k + 1 < values.size()) m_crit->m_stream.put(',');
        EndLine();
    }
    BeginLine(1) << "]";
    EndLine();
    BeginLine(0) << "}";
    EndLine();
}

// The issued name goes into the DEF line and back to the caller through id. Both must be the same
// string, because OnWriteMeshIndexes and its siblings later write it after coord USE.
bool VRMLExporter::OnWriteVertexArray(const std::vector<ON_3dPoint>& points, std::string& id)
{
    id = m_crit->IssueCoordinateID();
    WriteArray(points, "Coordinate", "point [", id);
    return true;
}

bool VRMLExporter::OnWriteVertexArray(const std::vector<ON_3fPoint>& points, std::string& id)
{
    id = m_crit->IssueCoordinateID();
    WriteArray(points, "Coordinate", "point [", id);
    return true;
}

bool VRMLExporter::OnWriteNormalArray(const std::vector<ON_3dVector>& normals, std::string& id)
{
    id = m_crit->IssueNormalID();
    WriteArray(normals, "Normal", "vector [", id);
    return true;
}

bool VRMLExporter::OnWriteNormalArray(const std::vector<ON_3fVector>& normals, std::string& id)
{
    id = m_crit->IssueNormalID();
    WriteArray(normals, "Normal", "vector [", id);
    return true;
}

bool VRMLExporter::OnWriteColorArray(const std::vector<ON_Color>& colors, std::string& id)
{
    id = m_crit->IssueColorID();
    WriteArray(colors, "Color", "color [", id);
    return true;
}

bool VRMLExporter::OnWriteTextureCoordinateArray(const std::vector<ON_2dPoint>& points, std::string& id)
{
    id = m_crit->IssueTextureCoordinateID();
    WriteArray(points, "TextureCoordinate", "point [", id);
    return true;
}

// Writes an unnamed Normal node as a field's value. Its first words go straight to the stream
// without BeginLine, so the caller must already have begun the line and written the field name.
// The other lines count their levels from 0, so a nested call needs m_indent raised around it.
bool VRMLExporter::OnWriteNormal(const std::vector<ON_3dVector>& normals)
{
    m_crit->m_stream << "Normal {";
    EndLine();
    BeginLine(1) << "vector [";
    EndLine();
    for (std::size_t k = 0; k < normals.size(); ++k) {
        BeginLine(2);
        WriteNumber(normals[k].x);
        m_crit->m_stream.put(' ');
        WriteNumber(normals[k].y);
        m_crit->m_stream.put(' ');
        WriteNumber(normals[k].z);
        if (k + 1 < normals.size()) m_crit->m_stream.put(',');
        EndLine();
    }
    BeginLine(1) << "]";
    EndLine();
    BeginLine(0) << "}";
    EndLine();
    return true;
}

// Completes a line the caller has begun, as OnWriteMaterial does with diffuseColor, and ends it;
// the caller must not call EndLine again.
bool VRMLExporter::OnWriteColor(const ON_Color& color)
{
    WriteNumber(color.FractionRed());
    m_crit->m_stream.put(' ');
    WriteNumber(color.FractionGreen());
    m_crit->m_stream.put(' ');
    WriteNumber(color.FractionBlue());
    EndLine();
    return true;
}

// Continues the caller's line in the same way as OnWriteNormal and leaves the indentation to the
// caller.
bool VRMLExporter::OnWriteMaterial(const ON_Material& material)
{
    m_crit->m_stream << "Material {";
    EndLine();
    BeginLine(1) << "diffuseColor ";
    OnWriteColor(material.Diffuse());
    BeginLine(1) << "specularColor ";
    OnWriteColor(material.Specular());
    BeginLine(1) << "emissiveColor ";
    OnWriteColor(material.Emission());
    BeginLine(1) << "shininess ";
    WriteNumber(ON_Material::MaxShine() == 0.0 ? 0.0 : 1.0 - material.Shine() / ON_Material::MaxShine());
    EndLine();
    BeginLine(1) << "transparency ";
    WriteNumber(material.Transparency());
    EndLine();
    BeginLine(0) << "}";
    EndLine();
    return true;
}

// Produces the url text in one of two modes. With no texture directory, a KymFileTexture is
// referred to by its path relative to the written file, and any other kind of texture gives false.
// With a directory, the image is loaded, written as a PNG and referred to by its number.
// OnWriteMesh does not treat false as fatal: it writes the mesh without a texture.
bool VRMLExporter::OnWriteTexturePath(boost::intrusive_ptr<const KymTexture> texture, std::string& url)
{
    if (!texture) return false;
    Crit& crit = *m_crit;
    if (crit.m_textureDir.empty()) {
        if (!texture->IsKindOf(RUNTIME_CLASS(KymFileTexture))) return false;
        url = GetRelPath(crit.m_path, static_cast<const KymFileTexture*>(texture.get())->GetTextureFilePath(), true);
        QuartPath(url);
        return true;
    }
    // Textures are keyed by their URL, so a second mesh with the same one reuses the number
    // already given and skips the loading. Zero means that no number has been given yet; since
    // number refers to the map entry itself, assigning to it below is what records it.
    auto& number = crit.m_textures.emplace(texture->GetTextureUrl(), 0).first->second;
    char name[32];
    if (number == 0) {
        const auto image = texture->Load();
        if (!image) return false;
        number = crit.m_textures.size();
        std::snprintf(name, sizeof(name), "%08llu.png", static_cast<unsigned long long>(number));
        // Directory and name are joined as they stand, so m_textureDir must already end with a
        // separator. Widening character by character is enough because the name is plain ASCII.
        const std::wstring file = crit.m_textureDir + std::wstring(name, name + std::strlen(name));
        if (!ImageFileWritingHook()(*image, file)) return false;
    }
    std::snprintf(name, sizeof(name), "%08llu.png", static_cast<unsigned long long>(number));
    url = crit.m_textureRelDir + name;
    QuartPath(url);
    return true;
}

// Builds the whole line in a local buffer and writes it at once, which avoids formatted stream
// output for every corner. The -1 ends a face in VRML: corners 4, 7 and 9 give 4,7,9,-1, with a
// trailing comma, and the last face of a list goes without that comma. Even three indexes of 20
// digits would need only 66 characters, so 80 are enough.
void VRMLExporter::WriteIndexLine(const TriangleIndex& t, bool last)
{
    char text[80];
    char* p = text;
    for (int c = 0; c < 3; ++c) {
        p = std::to_chars(p, text + sizeof(text), t.index[c]).ptr;
        *p++ = ',';
    }
    std::memcpy(p, "-1,", 3);
    p += last ? 2 : 3;
    BeginLine(3).write(text, p - text);
    EndLine();
}

// Writes the Shape that joins the arrays by USE, so each id must belong to a DEF that is already
// in the file; an empty id leaves its field out. A null index array leaves its list out too, and a
// VRML reader then applies coordIndex to data given per vertex, so such an array must be numbered
// like the vertices.
bool VRMLExporter::OnWriteMeshIndexes(
    const std::string& coordId, const std::string& normalId, const std::string& colorId, const std::string& texCoordId,
    const std::vector<TriangleIndex>& triangles, std::shared_ptr<const IndexArray> normalIndexes,
    std::shared_ptr<const IndexArray> colorIndexes, std::shared_ptr<const std::vector<TriangleIndex>> texCoordIndexes,
    const ON_Material& material, const std::string& textureUrl, double creaseAngle, bool normalPerVertex)
{
    BeginLine(0) << "Shape {";
    EndLine();
    BeginLine(1) << "appearance Appearance {";
    EndLine();
    BeginLine(2) << "material ";
    // The Material node sits at level 2 but counts its own levels from 0. The shift must be undone
    // by the same amount, or everything written afterwards would be indented too far.
    m_crit->m_indent += 2;
    OnWriteMaterial(material);
    m_crit->m_indent -= 2;
    if (!textureUrl.empty()) {
        BeginLine(2) << "texture ImageTexture {";
        EndLine();
        BeginLine(3) << "url [";
        EndLine();
        BeginLine(4) << textureUrl;
        EndLine();
        BeginLine(3) << "]";
        EndLine();
        BeginLine(2) << "}";
        EndLine();
    }
    BeginLine(1) << "}";
    EndLine();
    BeginLine(1) << "geometry IndexedFaceSet {";
    EndLine();
    // VRML's default of TRUE lets a viewer drop back faces; FALSE keeps open meshes visible from
    // both sides.
    BeginLine(2) << "solid FALSE";
    EndLine();
    BeginLine(2) << "coord USE " << coordId;
    EndLine();
    if (!normalId.empty()) {
        BeginLine(2) << "normal USE " << normalId;
        EndLine();
    }
    if (!colorId.empty()) {
        BeginLine(2) << "color USE " << colorId;
        EndLine();
    }
    if (!texCoordId.empty()) {
        BeginLine(2) << "texCoord USE " << texCoordId;
        EndLine();
    }
    BeginLine(2) << "coordIndex [";
    EndLine();
    for (std::size_t k = 0; k < triangles.size(); ++k) WriteIndexLine(triangles[k], k + 1 == triangles.size());
    BeginLine(2) << "]";
    EndLine();
    BeginLine(2) << "creaseAngle ";
    WriteNumber(creaseAngle);
    EndLine();
    // The normal and colour lines: per corner, per face, or only the per-vertex flag.
    const auto writeIndexes = [&](const std::shared_ptr<const IndexArray>& indexes, const char* perVertex,
                                  const char* list, bool flagWithout) {
        // For normals the flag is written even without a list, since it tells the reader whether
        // the normals go by vertex or by face. For colours nothing is written, and VRML's default
        // of TRUE applies.
        if (!indexes) {
            if (flagWithout) {
                BeginLine(2) << perVertex << (normalPerVertex ? " TRUE" : " FALSE");
                EndLine();
            }
            return;
        }
        // When there are indexes, their kind decides the flag and the normalPerVertex argument is
        // not used. Corner triples mean per vertex, with lines such as 0,1,2,-1; a plain list
        // means per face, with a single number on each line.
        if (const auto* corners = boost::get<std::vector<TriangleIndex>>(indexes.get())) {
            BeginLine(2) << perVertex << " TRUE";
            EndLine();
            BeginLine(2) << list;
            EndLine();
            for (std::size_t k = 0; k < corners->size(); ++k) WriteIndexLine((*corners)[k], k + 1 == corners->size());
        } else {
            // This form of boost::get throws when the variant holds something else, so a further
            // alternative in IndexArray would need its own branch.
            const auto& faces = boost::get<std::vector<size_t>>(*indexes);
            BeginLine(2) << perVertex << " FALSE";
            EndLine();
            BeginLine(2) << list;
            EndLine();
            for (std::size_t k = 0; k < faces.size(); ++k) {
                BeginLine(3) << faces[k];
                if (k + 1 < faces.size()) m_crit->m_stream.put(',');
                EndLine();
            }
        }
        BeginLine(2) << "]";
        EndLine();
    };
    writeIndexes(normalIndexes, "normalPerVertex", "normalIndex [", true);
    writeIndexes(colorIndexes, "colorPerVertex", "colorIndex [", false);
    if (texCoordIndexes) {
        BeginLine(2) << "texCoordIndex [";
        EndLine();
        for (std::size_t k = 0; k < texCoordIndexes->size(); ++k)
            WriteIndexLine((*texCoordIndexes)[k], k + 1 == texCoordIndexes->size());
        BeginLine(2) << "]";
        EndLine();
    }
    BeginLine(1) << "}";
    EndLine();
    BeginLine(0) << "}";
    EndLine();
    return true;
}

bool VRMLExporter::OnWriteMesh(boost::intrusive_ptr<const KymMesh> mesh, bool normalPerVertex)
{
    return OnWriteMesh(mesh->GetPrimitive(), boost::intrusive_ptr<const KymMaterial>(mesh->GetMaterial()),
                       boost::intrusive_ptr<const KymTexture>(mesh->GetTexture()), normalPerVertex);
}

bool VRMLExporter::OnWriteMesh(boost::intrusive_ptr<const KyaMesh> mesh,
                               boost::intrusive_ptr<const KymMaterial> material,
                               boost::intrusive_ptr<const KymTexture> texture, bool normalPerVertex)
{
    // Without a material, fixed yellow-brown colours stand in, so the Shape still gets a full
    // Material node.
    const ON_Material front = material ? *material->GetPrimitive(0)
                                       : VRMLMaterial(ON_Color(64, 64, 64), ON_Color(118, 94, 22), ON_Color(0, 0, 0),
                                                      ON_Color(130, 130, 130), 0.63);
    return OnWriteMesh(mesh, front, texture, normalPerVertex);
}

// The other mesh overloads end here. The arrays go out first and the Shape last, because USE must
// follow its DEF. A null mesh or an empty triangle list counts as success and writes nothing,
// while a missing index or vertex array is a failure. Normals, colours and texture coordinates are
// optional: an absent array leaves its id empty, which tells OnWriteMeshIndexes to omit the field.
bool VRMLExporter::OnWriteMesh(boost::intrusive_ptr<const KyaMesh> mesh, const ON_Material& material,
                               boost::intrusive_ptr<const KymTexture> texture, bool normalPerVertex)
{
    if (!mesh) return true;
    const auto triangles = mesh->GetVertexIndexArray();
    if (!triangles) return false;
    if (triangles->empty()) return true;
    const auto normalIndexes = mesh->GetNormalIndexArray();
    const auto colorIndexes = mesh->GetColorIndexArray();
    const auto uvIndexes = mesh->GetTextureUVIndexArray();
    std::string url;
    if (!OnWriteTexturePath(texture, url)) url.clear();
    const auto vertices = mesh->GetVertexArray();
    if (!vertices) return false;
    std::string coordId, normalId, colorId, texCoordId;
    if (!OnWriteVertexArray(*vertices, coordId)) return false;
    if (const auto normals = mesh->GetNormalArray())
        if (!OnWriteNormalArray(*normals, normalId)) return false;
    if (const auto colors = mesh->GetColorArray())
        if (!OnWriteColorArray(*colors, colorId)) return false;
    if (const auto uvs = mesh->GetTextureUVArray())
        if (!OnWriteTextureCoordinateArray(*uvs, texCoordId)) return false;
    return OnWriteMeshIndexes(coordId, normalId, colorId, texCoordId, *triangles, normalIndexes, colorIndexes,
                              uvIndexes, material, url, mesh->GetCreaseAngle(), normalPerVertex);
}

bool VRMLExporter::OnWritePolyline(boost::intrusive_ptr<const KymPolyline> polyline)
{
    // The line's colour goes into the emission because VRML does not light line sets and draws
    // them in emissiveColor.
    const ON_Material material =
        VRMLMaterial(ON_Color(51, 51, 51), ON_Color(204, 204, 204), polyline->GetColor(), ON_Color(0, 0, 0), 0.2);
    return OnWritePolyline(polyline->GetPoints(), material);
}

// Joins all the points in their order as one line: three points give 0 1 2 -1. To close the line,
// the input has to repeat its first point at the end.
bool VRMLExporter::OnWritePolyline(const std::vector<ON_3dPoint>& points, const ON_Material& material)
{
    std::string coordId;
    if (!OnWriteVertexArray(points, coordId)) return false;
    Lines lines(1);
    lines[0].resize(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) lines[0][k] = k;
    return OnWriteLineIndexes(coordId, lines, material);
}

// The lines hold zero-based indexes into points, so several lines can share a point; each index
// must be below points.size().
bool VRMLExporter::OnWritePolyline(const std::vector<ON_3dPoint>& points, const Lines& lines,
                                   const ON_Material& material)
{
    std::string coordId;
    if (!OnWriteVertexArray(points, coordId)) return false;
    return OnWriteLineIndexes(coordId, lines, material);
}

bool VRMLExporter::OnWriteLineIndexes(const std::string& coordId, const Lines& lines, const ON_Material& material)
{
    BeginLine(0) << "Shape {";
    EndLine();
    BeginLine(1) << "appearance Appearance {";
    EndLine();
    BeginLine(2) << "material ";
    m_crit->m_indent += 2;
    OnWriteMaterial(material);
    m_crit->m_indent -= 2;
    BeginLine(1) << "}";
    EndLine();
    BeginLine(1) << "geometry IndexedLineSet {";
    EndLine();
    BeginLine(2) << "coord USE " << coordId;
    EndLine();
    BeginLine(2) << "coordIndex [";
    EndLine();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::ostream& out = BeginLine(3);
        for (const size_t index : lines[k]) out << index << ' ';
        out << "-1";
        if (k + 1 < lines.size()) out.put(',');
        EndLine();
    }
    BeginLine(2) << "]";
    EndLine();
    BeginLine(1) << "}";
    EndLine();
    BeginLine(0) << "}";
    EndLine();
    return true;
}

// A PointSet has no index lists, so colours belong to points by position and there should be one
// for each point. No appearance is written; without colours, VRML shows the points unlit and
// white.
bool VRMLExporter::OnWritePointSet(boost::intrusive_ptr<const KymPointSet> pointSet)
{
    std::string coordId, colorId;
    if (!OnWriteVertexArray(pointSet->GetPoints(), coordId)) return false;
    if (!pointSet->GetColors().empty() && !OnWriteColorArray(pointSet->GetColors(), colorId)) return false;
    BeginLine(0) << "Shape {";
    EndLine();
    BeginLine(1) << "geometry PointSet {";
    EndLine();
    BeginLine(2) << "coord USE " << coordId;
    EndLine();
    if (!colorId.empty()) {
        BeginLine(2) << "color USE " << colorId;
        EndLine();
    }
    BeginLine(1) << "}";
    EndLine();
    BeginLine(0) << "}";
    EndLine();
    return true;
}

}  // namespace Ky
