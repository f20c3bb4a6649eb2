// The VRML writer's export procedure, paths, and the instance, body and face levels. The text goes to a temporary
// file beside the target, compressed there for "wrz", and replaces the target only when all of it was written.
#include "kyexchange/VRMLExporter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kyfoundation/GZip.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kyfoundation/TemporaryPath.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymSurface.h"
#include "kytessellation/KyaMeshBody.h"
#include "kywin32/Utf16.h"

namespace Ky {

namespace {

// The folder part of a path ('/' separators), empty when there is none.
std::wstring VRMLFolderOf(const std::wstring& path)
{
    // The separator stays on the folder: "/out/a.wrl" gives "/out/".
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool IsWrzPath(const std::wstring& path)
{
    std::wstring stem, extension;
    SplitFileExtension(path, stem, extension, true);
    return CreateCIString(extension, false) == L"wrz";
}

}  // namespace

VRMLExporter::Crit::~Crit() = default;

// The counters belong to the export's state, not to the exporter, so names are unique within one
// file and numbering starts afresh with the next. The prefix keeps the four kinds of name apart.
std::string VRMLExporter::Crit::IssueCoordinateID()
{
    return "Coord_" + std::to_string(m_coordCount++);
}

std::string VRMLExporter::Crit::IssueNormalID()
{
    return "Normal_" + std::to_string(m_normalCount++);
}

std::string VRMLExporter::Crit::IssueColorID()
{
    return "Color_" + std::to_string(m_colorCount++);
}

std::string VRMLExporter::Crit::IssueTextureCoordinateID()
{
    return "TextureCoordinate_" + std::to_string(m_texCoordCount++);
}

VRMLExporter::~VRMLExporter() = default;

bool VRMLExporter::Export(boost::intrusive_ptr<const KymModel> model, const wchar_t* path, const wchar_t* textureDir)
{
    return Export(boost::intrusive_ptr<const KymInstance>(model->GetRootInstance()), path, textureDir);
}

bool VRMLExporter::Export(boost::intrusive_ptr<const KymInstance> instance, const wchar_t* path,
                          const wchar_t* textureDir)
{
    // The writing methods all reach the stream, indent and counters through m_crit, so it must be
    // set before the first line. On null nothing has been opened that needs removing.
    m_crit = OnCreateCrit(boost::intrusive_ptr<const KymModel>(instance->GetModel()), path, textureDir);
    if (!m_crit) return false;
    // However this ends, the state goes and an unfinished temporary file with it.
    struct Release {
        // A reference to m_crit, so every return below clears the member itself. The stream is
        // closed before the file is removed, and the state is dropped last because both steps need
        // it.
        std::shared_ptr<Crit>& crit;
        bool committed = false;
        ~Release()
        {
            if (crit && !committed && !crit->m_tempPath.empty()) {
                crit->m_stream.close();
                std::error_code ignored;
                std::filesystem::remove(kywin32::ToFsPath(crit->m_tempPath), ignored);
            }
            crit.reset();
        }
    } release{m_crit};

    // The VRML header has to be the first line of the file, without an indent.
    BeginLine(0) << "#VRML V2.0 utf8";
    EndLine();
    EndLine();
    // The result is not used: a body or face that could not be written is missing from the file,
    // while stream, compression and rename errors make the export fail.
    OnWriteInstance(instance);

    Crit& crit = *m_crit;
    // Flushing first brings out errors such as a full disk that buffered writes have not shown
    // yet; closing can fail as well and is tested separately.
    crit.m_stream.flush();
    if (!crit.m_stream) return false;
    crit.m_stream.close();
    if (crit.m_stream.fail()) return false;
    // With an empty m_tempPath the text is taken to be in the target itself, and there is nothing
    // to rename.
    const std::wstring written = crit.m_tempPath.empty() ? crit.m_path : crit.m_tempPath;
    // Compressed in place before the rename, so plain text never appears under the "wrz" name. The
    // extension is that of the target, since the temporary name may differ.
    if (IsWrzPath(crit.m_path) && !GZipCompress(written, written, 6)) return false;
    if (!crit.m_tempPath.empty()) {
        std::error_code error;
        // Both names are in the same folder, so this is a plain rename and not a copy; an existing
        // target is replaced in one step.
        std::filesystem::rename(kywin32::ToFsPath(crit.m_tempPath), kywin32::ToFsPath(crit.m_path), error);
        if (error) return false;
    }
    // From here the temporary name no longer exists, and Release must not try to remove it.
    release.committed = true;
    return true;
}

// Builds the state of one export: tolerances copied from the exporter, folders created, stream
// open. It returns null when the temporary file cannot be opened, which Export reports as false.
std::shared_ptr<VRMLExporter::Crit> VRMLExporter::OnCreateCrit(boost::intrusive_ptr<const KymModel>,
                                                               const wchar_t* path, const wchar_t* textureDir)
{
    const std::wstring folder = VRMLFolderOf(path);
    if (!folder.empty()) CreateDirectories(folder);
    auto crit = std::make_shared<Crit>();
    crit->m_distTol = m_distTol;
    crit->m_circleDivTol = m_circleDivTol;
    crit->m_path = path;
    if (textureDir) {
        crit->m_textureDir = textureDir;
        if (!crit->m_textureDir.empty()) {
            // File names can then be appended to the folder directly.
            if (crit->m_textureDir.back() != L'/') crit->m_textureDir.push_back(L'/');
            // Measured from the final path, because texture references in a VRML file are resolved
            // from where that file ends up.
            crit->m_textureRelDir = GetRelPath(crit->m_path, crit->m_textureDir, false);
            CreateDirectories(crit->m_textureDir);
        }
    }
    crit->m_tempPath = TemporaryPathBeside(crit->m_path);
    // Integers streamed in another locale could get digit grouping, 1000 written as "1,000", and a
    // comma separates values in VRML.
    crit->m_stream.imbue(std::locale::classic());
    crit->m_stream.open(kywin32::ToFsPath(crit->m_tempPath), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!crit->m_stream.is_open()) return nullptr;
    return crit;
}

// Works on the path text, so neither path needs to exist. From "/out/a.wrl" to the folder
// "/out/tex/" the result is "tex/"; to "/out/" it is empty, meaning the file's own folder.
std::string VRMLExporter::GetRelPath(const std::wstring& from, const std::wstring& to, bool toIsFile) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path origin = fs::absolute(kywin32::ToFsPath(from), error).lexically_normal().parent_path();
    // Trailing slashes are taken off so that a folder compares alike however it was spelled; a
    // lone "/" is kept.
    std::wstring target = to;
    while (target.size() > 1 && target.back() == L'/') target.pop_back();
    const fs::path destination = fs::absolute(kywin32::ToFsPath(target), error).lexically_normal();
    fs::path relative = destination.lexically_relative(origin);
    // An empty result means that no relative path leads there, and the absolute one is used
    // instead.
    std::wstring text = relative.empty() ? kywin32::FromFsPath(destination) : kywin32::FromFsPath(relative);
    if (text == L".") text.clear();
    if (!toIsFile && !text.empty() && text.back() != L'/') text.push_back(L'/');
    if (text.compare(0, 2, L"./") == 0) text.erase(0, 2);
    std::string utf8;
    ConvertUnicode2UTF8(text, utf8);
    return utf8;
}

// Makes a VRML string literal in place: quotes and backslashes get a backslash in front, so a"b
// becomes "a\"b". Empty text stays empty and does not turn into a pair of quotes.
void VRMLExporter::QuartPath(std::string& text) const
{
    if (text.empty()) return;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    text = std::move(quoted);
}

// Writes the current indent plus extra levels for this line only, and returns the stream so that
// the text can follow. Deep indents go out in several blocks; the - 1 leaves out the literal's
// closing null.
std::ostream& VRMLExporter::BeginLine(std::uint64_t extra)
{
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    for (std::uint64_t n = m_crit->m_indent + extra; n > 0;) {
        const std::uint64_t part = std::min<std::uint64_t>(n, sizeof(tabs) - 1);
        m_crit->m_stream.write(tabs, static_cast<std::streamsize>(part));
        n -= part;
    }
    return m_crit->m_stream;
}

void VRMLExporter::EndLine()
{
    m_crit->m_stream.write("\r\n", 2);
}

// Six significant digits, independent of the stream's flags and locale: 0.1 gives "0.1" and
// 1234567 gives "1.23457e+06". The longest such result is well under 32 characters.
void VRMLExporter::WriteNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6);
    m_crit->m_stream.write(text, result.ptr - text);
}

bool VRMLExporter::OnWriteInstance(boost::intrusive_ptr<const KymInstance> instance)
{
    // An invisible instance hides everything below it, as its children are not visited. It counts
    // as success.
    if (!instance->IsVisible()) return true;
    if (const auto assembly = instance->GetChildAssembly()) {
        BeginLine(0) << "Group {";
        EndLine();
        BeginLine(1) << "children [";
        EndLine();
        for (const auto& child : assembly->GetChildInstances()) {
            // The children stand two levels below "Group {", one for the list and one for its
            // entries. The indent is put back after each child, so the closing brackets line up
            // with their openings.
            m_crit->m_indent += 2;
            OnWriteInstance(child);
            m_crit->m_indent -= 2;
        }
        BeginLine(1) << "]";
        EndLine();
        BeginLine(0) << "}";
        EndLine();
    }
    if (const auto body = instance->GetChildBody()) OnWriteBody(body);
    return true;
}

// Works in two passes: meshes, polylines and point sets of the body are written directly, then its
// faces from the stored tessellation. A false result can therefore follow shapes that are already
// in the file.
bool VRMLExporter::OnWriteBody(boost::intrusive_ptr<const KymBody> body)
{
    for (const auto& shape : body->GetShapes()) {
        if (shape->IsKindOf(RUNTIME_CLASS(KymMesh)))
            OnWriteMesh(boost::intrusive_ptr<const KymMesh>(static_cast<const KymMesh*>(shape.get())), false);
        else if (shape->IsKindOf(RUNTIME_CLASS(KymPolyline)))
            OnWritePolyline(boost::intrusive_ptr<const KymPolyline>(static_cast<const KymPolyline*>(shape.get())));
        else if (shape->IsKindOf(RUNTIME_CLASS(KymPointSet)))
            OnWritePointSet(boost::intrusive_ptr<const KymPointSet>(static_cast<const KymPointSet*>(shape.get())));
    }
    // The search is keyed by both export tolerances. Without a matching tessellation the faces are
    // left out; none is computed here.
    std::pair<ProxyMeshMapKey, boost::intrusive_ptr<KymMesh>> found{ProxyMeshMapKey(0.0, 0.0), nullptr};
    if (!body->FindProxyMeshOfSatisfyTolerance(ProxyMeshMapKey(m_crit->m_distTol, m_crit->m_circleDivTol), found))
        return false;
    const auto primitive = found.second ? found.second->GetPrimitive() : nullptr;
    // The type test has to come before the cast below, which does not check.
    if (!primitive || !primitive->IsKindOf(RUNTIME_CLASS(KyaMeshBody))) return false;
    boost::intrusive_ptr<const KyaMeshBody> tessellation(static_cast<const KyaMeshBody*>(primitive.get()));
    const auto faceOf = [](const boost::intrusive_ptr<KymShape>& shape) {
        return shape->IsKindOf(RUNTIME_CLASS(KymFace))
                   ? boost::intrusive_ptr<const KymFace>(static_cast<const KymFace*>(shape.get()))
                   : nullptr;
    };
    // Without a common vertex array each face mesh is written as a mesh of its own, with the
    // material and texture of its surface. Faces that lack a mesh or a surface are passed over.
    if (!tessellation->GetVertexArray()) {
        for (const auto& shape : body->GetShapes()) {
            const auto face = faceOf(shape);
            if (!face) continue;
            const auto faceMesh = tessellation->GetTessellatedFace(face);
            const auto surface = face->GetSurface();
            if (!faceMesh || !surface) continue;
            OnWriteMesh(boost::intrusive_ptr<const KyaMesh>(faceMesh.get()), surface->GetMaterial(),
                        surface->GetTexture(), false);
        }
        return true;
    }
    const auto normals = tessellation->GetNormalArray();
    // Tested before the vertex array is written, so a body without normals leaves no unused
    // coordinates behind.
    if (!normals) return false;
    std::string coordId, normalId, colorId;
    // The common arrays are written once and ahead of the faces, which receive only their names.
    // colorId stays empty when the tessellation has no colours.
    if (!OnWriteVertexArray(*tessellation->GetVertexArray(), coordId)) return false;
    if (!OnWriteNormalArray(*normals, normalId)) return false;
    if (const auto colors = tessellation->GetColorArray())
        if (!OnWriteColorArray(*colors, colorId)) return false;
    // A face that fails does not stop the ones after it.
    for (const auto& shape : body->GetShapes())
        if (const auto face = faceOf(shape)) OnWriteFace(coordId, normalId, colorId, tessellation, face);
    return true;
}

bool VRMLExporter::OnWriteFace(const std::string& coordId, const std::string& normalId, const std::string& colorId,
                               boost::intrusive_ptr<const KyaMeshBody> tessellation,
                               boost::intrusive_ptr<const KymFace> face)
{
    const auto faceMesh = tessellation->GetTessellatedFace(face);
    if (!faceMesh) return false;
    const auto triangles = faceMesh->GetVertexIndexArray();
    const auto normalIndexes = faceMesh->GetNormalIndexArray();
    // Vertex and normal indexes are both required, and they are tested before anything of the face
    // is written; colour indexes may be null.
    if (!triangles || !normalIndexes) return false;
    const auto colorIndexes = faceMesh->GetColorIndexArray();
    const auto surface = face->GetSurface();
    if (!surface) return false;
    ON_Material material;
    if (const auto own = surface->GetMaterial()) {
        // Copied into a local material, so both branches hand on the same kind of value and the
        // model's material is not touched.
        material = *own->GetPrimitive(0);
    } else {
        material.SetAmbient(ON_Color(64, 64, 64));
        // Without a material the face's own colour becomes the diffuse colour, with fixed greys
        // for ambient and specular.
        material.SetDiffuse(face->GetColor());
        material.SetEmission(ON_Color(0, 0, 0));
        material.SetSpecular(ON_Color(130, 130, 130));
        material.SetShine(0.63 * ON_Material::MaxShine());
    }
    std::string url;
    // A texture that cannot be written costs the face only its texture, and clearing the text
    // discards a partly built path. Failing texture coordinates, in contrast, give up the whole
    // face.
    if (!OnWriteTexturePath(surface->GetTexture(), url)) url.clear();
    std::string texCoordId;
    if (const auto uvs = faceMesh->GetTextureUVArray())
        if (!OnWriteTextureCoordinateArray(*uvs, texCoordId)) return false;
    return OnWriteMeshIndexes(coordId, normalId, colorId, texCoordId, *triangles, normalIndexes, colorIndexes,
                              faceMesh->GetTextureUVIndexArray(), material, url, faceMesh->GetCreaseAngle(), false);
}

}  // namespace Ky
