/*
 * Turns the first mesh object of a 3dm file into an indexed triangle mesh and keeps the result,
 * null included, in a process-wide map keyed by path.
 */
#include "MeshToolsFixture.h"

#include <map>
#include <mutex>

namespace KyMeshToolsTest {

boost::intrusive_ptr<Ky::KyaMesh> LoadSampleMesh(std::filesystem::path const& file)
{
    static std::mutex lock;
    static std::map<std::filesystem::path, boost::intrusive_ptr<Ky::KyaMesh>> loaded;
    // Held through the whole read, so a second caller waits for the finished mesh instead of
    // reading the file again.
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = loaded.find(file); it != loaded.end()) return it->second;
    ONX_Model model;
    boost::intrusive_ptr<Ky::KyaMesh> result;
    if (model.Read(file.c_str()))
        for (int i = 0; i < model.m_object_table.Count() && !result; ++i) {
            ON_Mesh const* m = ON_Mesh::Cast(model.m_object_table[i].m_object);
            if (!m) continue;
            std::vector<ON_3dPoint> vertices(std::size_t(m->VertexCount()));
            for (int v = 0; v < m->VertexCount(); ++v)
                vertices[v] = m->HasDoublePrecisionVertices() ? m->m_dV[v] : ON_3dPoint(m->m_V[v]);
            std::vector<TriangleIndex> triangles;
            triangles.reserve(2 * std::size_t(m->FaceCount()));
            for (int f = 0; f < m->FaceCount(); ++f) {
                const int* vi = m->m_F[f].vi;
                triangles.push_back({{std::size_t(vi[0]), std::size_t(vi[1]), std::size_t(vi[2])}});
                // A triangle repeats its third corner as the fourth and gives one entry; a quad 4,
                // 5, 6, 7 gives 4, 5, 6 and 4, 6, 7.
                if (vi[2] != vi[3]) triangles.push_back({{std::size_t(vi[0]), std::size_t(vi[2]), std::size_t(vi[3])}});
            }
            // The triangles are copied here because the list is moved into the normal indices
            // below: there is one normal per vertex, so both arrays use equal indices.
            result = MakeMesh(std::move(vertices), triangles);
            if (m->HasVertexNormals()) {
                auto normals = std::make_shared<std::vector<ON_3dVector>>(std::size_t(m->VertexCount()));
                for (int v = 0; v < m->VertexCount(); ++v) (*normals)[v] = ON_3dVector(m->m_N[v]);
                result->SetNormalArray(normals);
                result->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::move(triangles)));
            }
        }
    loaded[file] = result;
    return result;
}

}  // namespace KyMeshToolsTest
