// Meshes for GL selection: one GL name and one primitive per triangle, edge or vertex.
#include <GL/glew.h>

#include "kyrender/DrawNamedMesh.h"

#include <KyaMeshPrimitive.h>

#include <vector>

namespace Ky {

namespace {

// Calls draw(t, faces) for a mesh with vertices and triangles; false otherwise.
template <class Draw>
bool ForMesh(const KyaMeshPrimitive* primitive, Draw draw)
{
    // An empty mesh is reported before its arrays are asked for, and draw is not called.
    if (!primitive || primitive->IsEmpty()) return false;
    const auto vertices = primitive->GetVertexArray();
    const auto faces = primitive->GetVertexIndexArray();
    if (!vertices || vertices->empty()) return false;
    draw(*vertices, *faces);
    return true;
}

void Vertex(const ON_3dPoint& p)
{
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

}  // namespace

bool DrawNamedMeshTriangles(KyvRenderingContext*, const KyaMeshPrimitive* primitive)
{
    return ForMesh(primitive, [](const auto& vertices, const auto& faces) {
        for (std::size_t t = 0; t < faces.size(); ++t) {
            // glPushName is not allowed between glBegin and glEnd, so every triangle needs a
            // primitive of its own to get its own name.
            glPushName(static_cast<GLuint>(t));
            glBegin(GL_TRIANGLES);
            for (int c = 0; c < 3; ++c) Vertex(vertices.at(faces[t].index[c]));
            glEnd();
            glPopName();
        }
    });
}

// Edge c of triangle t is named 3 * t + c: edge 1 of triangle 2 gets 7, and 7 / 3 and 7 % 3 give
// both back. An edge shared by two triangles is drawn twice, once under each name.
bool DrawNamedMeshEdges(KyvRenderingContext*, const KyaMeshPrimitive* primitive)
{
    return ForMesh(primitive, [](const auto& vertices, const auto& faces) {
        for (std::size_t t = 0; t < faces.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                glPushName(static_cast<GLuint>(3 * t + c));
                glBegin(GL_LINES);
                Vertex(vertices.at(faces[t].index[c]));
                // The modulo closes the triangle: edge 2 runs from corner 2 to corner 0.
                Vertex(vertices.at(faces[t].index[(c + 1) % 3]));
                glEnd();
                glPopName();
            }
        }
    });
}

// Names a vertex by the first triangle corner that uses it, not by its vertex index: one first met
// at corner 0 of triangle 4 gets 12. Vertices that no triangle uses are not drawn.
bool DrawNamedMeshVertices(KyvRenderingContext*, const KyaMeshPrimitive* primitive)
{
    return ForMesh(primitive, [](const auto& vertices, const auto& faces) {
        std::vector<bool> drawn(vertices.size(), false);
        for (std::size_t t = 0; t < faces.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                const std::size_t v = faces[t].index[c];
                // at() throws on an index outside the array, so the unchecked accesses below stay
                // in range.
                if (drawn.at(v)) continue;
                drawn[v] = true;
                glPushName(static_cast<GLuint>(3 * t + c));
                glBegin(GL_POINTS);
                Vertex(vertices[v]);
                glEnd();
                glPopName();
            }
        }
    });
}

}  // namespace Ky
