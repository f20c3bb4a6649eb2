#pragma once
// Mesh shapes, each with its own placement, into one Wavefront OBJ file with an MTL library beside it; the
// file textures the materials use are copied into the OBJ file's folder.
#include <boost/intrusive_ptr.hpp>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "opennurbs.h"

namespace Ky {

class KymMesh;

class KyxObjExporter {
public:
    using VertexIndexMap = std::map<std::shared_ptr<const std::vector<ON_3dPoint>>, std::vector<int>>;

    // Lines for the top of the OBJ file; false cancels the export.
    class HeaderCreator {
    public:
        virtual ~HeaderCreator() = default;
        // `vertexIndexMap`: for every exported vertex array, each vertex's position among the "v" lines, or -1
        // (filled only when the arrays are not kept).
        virtual bool CreateHeader(const VertexIndexMap& vertexIndexMap, std::vector<std::string>& lines) = 0;
    };

    KyxObjExporter() = default;
    KyxObjExporter(const KyxObjExporter&) = default;
    KyxObjExporter& operator=(const KyxObjExporter&) = default;
    virtual ~KyxObjExporter() = default;

    // True when the OBJ file, and the MTL file when there is one, were written whole. `keepArrays` writes every
    // array whole once; otherwise equal values are merged over the file.
    bool Export(const wchar_t* path, const std::vector<std::pair<boost::intrusive_ptr<KymMesh>, ON_Xform>>& meshes,
                bool keepArrays, HeaderCreator* header);
    bool Export(const wchar_t* path, const std::vector<boost::intrusive_ptr<KymMesh>>& meshes, bool keepArrays,
                HeaderCreator* header);
};

}  // namespace Ky
