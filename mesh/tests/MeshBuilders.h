#pragma once
#include <boost/intrusive_ptr.hpp>

#include <initializer_list>

#include "KyaMeshPrimitive.h"

namespace KyMeshTest {

using Ky::KyaMesh;
using Ky::KyaMeshPrimitive;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;
using Tris = KyaMeshPrimitive::TriangleArray;
using Points = KyaMeshPrimitive::VertexArray;
using IndexArray = KyaMeshPrimitive::IndexArray;
using MeshPtr = boost::intrusive_ptr<KyaMeshPrimitive>;

inline MeshPtr MakeMesh(Points points, Tris triangles)
{
    MeshPtr mesh(new KyaMesh);
    mesh->SetVertexArray(std::make_shared<Points>(std::move(points)));
    mesh->SetVertexIndexArray(std::make_shared<Tris>(std::move(triangles)));
    return mesh;
}

inline std::shared_ptr<IndexArray> PerTriangle(std::vector<size_t> v)
{
    return std::make_shared<IndexArray>(std::move(v));
}
inline std::shared_ptr<IndexArray> PerCorner(Tris v)
{
    return std::make_shared<IndexArray>(std::move(v));
}

inline const std::vector<size_t>& AsPerTriangle(const std::shared_ptr<const IndexArray>& a)
{
    return boost::get<std::vector<size_t>>(*a);
}
inline const Tris& AsPerCorner(const std::shared_ptr<const IndexArray>& a)
{
    return boost::get<Tris>(*a);
}

// The unit cube from the box generator: 8 shared vertices, 12 triangles wound outwards.
inline MeshPtr UnitCube()
{
    MeshPtr mesh(new KyaMesh);
    mesh->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    return mesh;
}

}  // namespace KyMeshTest
