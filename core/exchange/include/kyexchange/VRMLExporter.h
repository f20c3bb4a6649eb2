#pragma once
// The instance tree of a model as a VRML 2.0 file (gzip-compressed for "wrz"), with the shapes' texture images as
// numbered PNG files in a texture folder. Mesh, polyline and point-set shapes are written, and the faces of a body
// when it holds a cached tessellation fine enough for the two tolerances; nothing is tessellated here. Assemblies
// become Group nodes; instance transforms, names and shape visibility are not written. Every step is a virtual hook.
#include <opennurbs.h>

#include <KyaMeshPrimitive.h>
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ky {

class KymModel;
class KymInstance;
class KymBody;
class KymFace;
class KymMesh;
class KymPolyline;
class KymPointSet;
class KymMaterial;
class KymTexture;
class KyaMeshBody;

class VRMLExporter {
public:
    // The state of one export: the stream, the indentation, the counters behind the names of shared arrays and
    // the table of saved textures.
    class Crit {
    public:
        Crit() = default;
        virtual ~Crit();

        virtual std::string IssueCoordinateID();
        virtual std::string IssueNormalID();
        virtual std::string IssueColorID();
        virtual std::string IssueTextureCoordinateID();

        std::wstring m_path;
        std::wstring m_textureDir;
        std::string m_textureRelDir;
        std::uint64_t m_indent = 0;
        std::ofstream m_stream;
        double m_distTol = 0.0;
        double m_circleDivTol = 0.0;
        std::uint64_t m_coordCount = 0;
        std::uint64_t m_normalCount = 0;
        std::uint64_t m_colorCount = 0;
        std::uint64_t m_texCoordCount = 0;
        std::map<std::wstring, std::uint64_t> m_textures;
        // The file written, renamed onto m_path once complete; empty when the stream writes m_path itself.
        std::wstring m_tempPath;
    };

    VRMLExporter() = default;
    VRMLExporter(const VRMLExporter& other) = default;
    VRMLExporter& operator=(const VRMLExporter& other) = default;
    virtual ~VRMLExporter();

    // True when the whole file was written (and compressed for "wrz"); otherwise false and an earlier file at
    // `path` is kept. `textureDir` may be null or empty: no image is saved then.
    bool Export(boost::intrusive_ptr<const KymInstance> instance, const wchar_t* path, const wchar_t* textureDir);
    bool Export(boost::intrusive_ptr<const KymModel> model, const wchar_t* path, const wchar_t* textureDir);
    void SetDistTol(double tol) { m_distTol = tol; }
    void SetCircleDivTol(double tol) { m_circleDivTol = tol; }

protected:
    using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
    using IndexArray = KyaMeshPrimitive::IndexArray;
    using Lines = std::vector<std::vector<size_t>>;

    virtual bool OnWriteNormal(const std::vector<ON_3dVector>& normals);
    virtual bool OnWriteColor(const ON_Color& color);
    virtual bool OnWriteMaterial(const ON_Material& material);
    virtual bool OnWriteTexturePath(boost::intrusive_ptr<const KymTexture> texture, std::string& url);
    virtual bool OnWriteLineIndexes(const std::string& coordId, const Lines& lines, const ON_Material& material);
    virtual bool OnWriteMeshIndexes(const std::string& coordId, const std::string& normalId, const std::string& colorId,
                                    const std::string& texCoordId, const std::vector<TriangleIndex>& triangles,
                                    std::shared_ptr<const IndexArray> normalIndexes,
                                    std::shared_ptr<const IndexArray> colorIndexes,
                                    std::shared_ptr<const std::vector<TriangleIndex>> texCoordIndexes,
                                    const ON_Material& material, const std::string& textureUrl, double creaseAngle,
                                    bool normalPerVertex);
    virtual bool OnWriteVertexArray(const std::vector<ON_3dPoint>& points, std::string& id);
    virtual bool OnWriteVertexArray(const std::vector<ON_3fPoint>& points, std::string& id);
    virtual bool OnWriteNormalArray(const std::vector<ON_3dVector>& normals, std::string& id);
    virtual bool OnWriteNormalArray(const std::vector<ON_3fVector>& normals, std::string& id);
    virtual bool OnWriteColorArray(const std::vector<ON_Color>& colors, std::string& id);
    virtual bool OnWriteTextureCoordinateArray(const std::vector<ON_2dPoint>& points, std::string& id);
    virtual bool OnWriteMesh(boost::intrusive_ptr<const KyaMesh> mesh, const ON_Material& material,
                             boost::intrusive_ptr<const KymTexture> texture, bool normalPerVertex);
    virtual bool OnWriteMesh(boost::intrusive_ptr<const KyaMesh> mesh, boost::intrusive_ptr<const KymMaterial> material,
                             boost::intrusive_ptr<const KymTexture> texture, bool normalPerVertex);
    virtual bool OnWriteMesh(boost::intrusive_ptr<const KymMesh> mesh, bool normalPerVertex);
    virtual bool OnWritePolyline(const std::vector<ON_3dPoint>& points, const Lines& lines,
                                 const ON_Material& material);
    virtual bool OnWritePolyline(const std::vector<ON_3dPoint>& points, const ON_Material& material);
    virtual bool OnWritePolyline(boost::intrusive_ptr<const KymPolyline> polyline);
    virtual bool OnWritePointSet(boost::intrusive_ptr<const KymPointSet> pointSet);
    virtual bool OnWriteFace(const std::string& coordId, const std::string& normalId, const std::string& colorId,
                             boost::intrusive_ptr<const KyaMeshBody> tessellation,
                             boost::intrusive_ptr<const KymFace> face);
    virtual bool OnWriteBody(boost::intrusive_ptr<const KymBody> body);
    virtual bool OnWriteInstance(boost::intrusive_ptr<const KymInstance> instance);
    virtual std::shared_ptr<Crit> OnCreateCrit(boost::intrusive_ptr<const KymModel> model, const wchar_t* path,
                                               const wchar_t* textureDir);

    // The path from the folder of `from` (a file) to `to`, in UTF-8 with '/' separators; a folder ends with '/'.
    std::string GetRelPath(const std::wstring& from, const std::wstring& to, bool toIsFile) const;
    // Puts the text in double quotes, a '"' or '\' inside escaped; an empty text stays empty.
    void QuartPath(std::string& text) const;

    // A line of the current indentation plus `extra` tabs is started; EndLine ends it with CR LF.
    std::ostream& BeginLine(std::uint64_t extra);
    void EndLine();
    // A number in general notation with 6 significant digits, as printf's %g.
    void WriteNumber(double value);

    std::shared_ptr<Crit> m_crit;
    double m_distTol = 0.0;
    double m_circleDivTol = 0.0;

private:
    template <class T>
    void WriteArray(const std::vector<T>& values, const char* node, const char* list, const std::string& id);
    void WriteIndexLine(const TriangleIndex& t, bool last);
};

}  // namespace Ky
