#pragma once
// A mesh drawn for GL selection, every element under a GL name of its own: triangle t as t, the edge from corner
// c of triangle t and that corner's vertex as 3t + c. False for a mesh without vertices or triangles.
namespace Ky {

class KyaMeshPrimitive;
class KyvRenderingContext;

bool DrawNamedMeshTriangles(KyvRenderingContext* rc, const KyaMeshPrimitive* primitive);
// A shared edge is named once for each of its triangles.
bool DrawNamedMeshEdges(KyvRenderingContext* rc, const KyaMeshPrimitive* primitive);
// Each mesh vertex once, under the id of its first corner.
bool DrawNamedMeshVertices(KyvRenderingContext* rc, const KyaMeshPrimitive* primitive);

}  // namespace Ky
