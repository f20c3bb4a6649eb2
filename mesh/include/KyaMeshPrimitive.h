#pragma once
#include <afx.h>
#include <opennurbs.h>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/variant.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "KyMeshExport.h"
#include "KyuDuplicateMap.h"

namespace Ky {

class KyaMeshDegenJudge;

// The framework's triangle mesh. Its arrays are held by shared pointers so that several meshes
// can share them; the accessors hand out the shared arrays themselves, not copies.
class KY_MESH_API KyaMeshPrimitive : public CObject {
    DECLARE_SERIAL(KyaMeshPrimitive)

public:
    struct TriangleIndex {
        size_t index[3];
        bool operator==(const TriangleIndex&) const = default;
    };
    // Alternative 0: one index per triangle; alternative 1: one index per corner.
    using IndexArray = boost::variant<std::vector<size_t>, std::vector<TriangleIndex>>;

    // NOLINTNEXTLINE(bugprone-exception-escape): its small vector's move throws only past its size limit
    struct MeshVertex {
        size_t m_nIndex = 0;
        double m_dValue = -1.0;
        boost::container::small_vector<size_t, 8> m_indices;
    };

    enum VertexNormalWeightType { Area = 0, Angle = 1 };

    using VertexArray = std::vector<ON_3dPoint>;
    using NormalArray = std::vector<ON_3dVector>;
    using ColorArray = std::vector<ON_Color>;
    using TriangleArray = std::vector<TriangleIndex>;
    using PointArray2d = std::vector<ON_2dPoint>;

    KyaMeshPrimitive();
    virtual ~KyaMeshPrimitive();

protected:
    void Serialize(CArchive& ar) override;
    virtual boost::intrusive_ptr<KyaMeshPrimitive> OnDuplicate(KyuDuplicateMap& map) const;

public:
    virtual bool IsNormalPerVertex() const;
    virtual bool IsColorPerVertex() const;
    virtual bool IsEmpty() const;

#define KY_MESH_ARRAY_ACCESSORS(Name, Type, member)       \
    virtual void Set##Name(std::shared_ptr<Type> p)       \
    {                                                     \
        member = std::move(p);                            \
    }                                                     \
    virtual std::shared_ptr<const Type> Get##Name() const \
    {                                                     \
        return member;                                    \
    }                                                     \
    virtual std::shared_ptr<Type> GetModifiable##Name()   \
    {                                                     \
        return member;                                    \
    }
    KY_MESH_ARRAY_ACCESSORS(VertexArray, VertexArray, m_pVertexArray)
    KY_MESH_ARRAY_ACCESSORS(NormalArray, NormalArray, m_pNormalArray)
    KY_MESH_ARRAY_ACCESSORS(ColorArray, ColorArray, m_pColorArray)
    // Per-corner normal indices equal to the triangles may be held once: the triangle array is then a view of the
    // normal index array's storage (see SharesTrianglesWithNormalIndices). Handing out either for change parts them
    // first, so that a change to one never reaches the other.
    virtual void SetVertexIndexArray(std::shared_ptr<TriangleArray> p)
    {
        m_pVertexIndexArray = std::move(p);
    }
    virtual std::shared_ptr<const TriangleArray> GetVertexIndexArray() const
    {
        return m_pVertexIndexArray;
    }
    virtual std::shared_ptr<TriangleArray> GetModifiableVertexIndexArray();
    virtual void SetNormalIndexArray(std::shared_ptr<IndexArray> p)
    {
        m_pNormalIndexArray = std::move(p);
    }
    virtual std::shared_ptr<const IndexArray> GetNormalIndexArray() const
    {
        return m_pNormalIndexArray;
    }
    virtual std::shared_ptr<IndexArray> GetModifiableNormalIndexArray();
    KY_MESH_ARRAY_ACCESSORS(ColorIndexArray, IndexArray, m_pColorIndexArray)
    KY_MESH_ARRAY_ACCESSORS(TextureUVIndexArray, TriangleArray, m_pTextureUVIndexArray)
    KY_MESH_ARRAY_ACCESSORS(UVArray, PointArray2d, m_pUVArray)
    KY_MESH_ARRAY_ACCESSORS(TextureUVArray, PointArray2d, m_pTextureUVArray)
#undef KY_MESH_ARRAY_ACCESSORS

    // Per-corner normal indices holding `triangles`, and the triangle array as a view of the same storage: the
    // pair for SetVertexIndexArray and SetNormalIndexArray when the normals are indexed like the vertices.
    static std::pair<std::shared_ptr<TriangleArray>, std::shared_ptr<IndexArray>> TrianglesWithNormalIndices(
        TriangleArray triangles);
    bool SharesTrianglesWithNormalIndices() const;
    // Gives every array's unused capacity back (appends leave up to half of an array unused); the arrays stay the
    // same objects, shared as they were.
    void ShrinkArraysToFit();

    virtual double GetCreaseAngle() const
    {
        return m_dCreaseAngle;
    }
    virtual void SetCreaseAngle(double dAngle)
    {
        m_dCreaseAngle = dAngle;
    }

    virtual bool CreateNormalPerTriangle();
    virtual bool CreateNormalPerVertex();
    virtual double GetTriangleArea(size_t nTriangle) const;

    virtual bool SetDataAsBox(const ON_BoundingBox& box);
    virtual bool SetDataAsCone(const ON_3dPoint& first, const ON_3dPoint& second, double dRadius, size_t nDivision);
    virtual bool SetDataAsCylinder(const ON_3dPoint& first, const ON_3dPoint& second, double dRadius, size_t nDivision);

    virtual void MergeSameData();
    virtual size_t DeleteFacetFaces(const std::vector<size_t>& triangles);
    virtual void DeleteUnusedVertices();

    virtual bool Transform(const ON_Xform& xform, std::set<void*>& transformed);
    virtual bool Scale(double dFactor);
    virtual bool CalcBoundingBox(ON_BoundingBox& box) const;
    virtual void ShallowCopy(boost::intrusive_ptr<KyaMeshPrimitive> target);
    virtual double CalcVolume(ON_3dPoint origin) const;
    virtual void GetFreeEdges(std::vector<std::pair<size_t, size_t>>& edges) const;

protected:
    virtual void OnMergeSameVertex();
    virtual void OnMergeSameNormal();
    virtual void OnMergeSameColor();
    virtual bool OnRemoveDegenerateMesh(KyaMeshDegenJudge& judge, bool bJudge);

public:
    boost::intrusive_ptr<KyaMeshPrimitive> Duplicate() const;
    boost::intrusive_ptr<KyaMeshPrimitive> Duplicate(KyuDuplicateMap& map) const;
    bool DeepCopy(boost::intrusive_ptr<KyaMeshPrimitive> copy, KyuDuplicateMap& map) const;

    bool RemoveDegenerateMesh();
    static void DeleteUnusedVertices(const std::vector<boost::intrusive_ptr<KyaMeshPrimitive>>& meshes);
    static bool Merge(boost::intrusive_ptr<KyaMeshPrimitive> destination,
                      const std::vector<boost::intrusive_ptr<const KyaMeshPrimitive>>& sources,
                      std::vector<std::vector<int>>* vertexReport, std::vector<std::vector<int>>* normalReport,
                      std::vector<std::vector<int>>* colorReport);
    void ReverseFaces(bool bReverseNormals);

    static VertexNormalWeightType GetVertexNormalWeightType()
    {
        return s_eVertexNormalWeightType;
    }
    static void SetVertexNormalWeightType(VertexNormalWeightType eType)
    {
        s_eVertexNormalWeightType = eType;
    }

protected:
    // Gives the normal indices a storage of their own when they share the triangles'.
    void SeparateNormalIndices();

private:
    void ResetForGenerator(bool bPerCornerNormals);
    void AddRef() const;
    void Release() const;
    friend void intrusive_ptr_add_ref(const KyaMeshPrimitive* p)
    {
        p->AddRef();
    }
    friend void intrusive_ptr_release(const KyaMeshPrimitive* p)
    {
        p->Release();
    }

protected:
    double m_dCreaseAngle = 0.0;
    std::shared_ptr<VertexArray> m_pVertexArray;
    std::shared_ptr<NormalArray> m_pNormalArray;
    std::shared_ptr<ColorArray> m_pColorArray;
    std::shared_ptr<TriangleArray> m_pVertexIndexArray;
    std::shared_ptr<IndexArray> m_pNormalIndexArray;
    std::shared_ptr<IndexArray> m_pColorIndexArray;
    std::shared_ptr<TriangleArray> m_pTextureUVIndexArray;
    std::shared_ptr<PointArray2d> m_pUVArray;
    std::shared_ptr<PointArray2d> m_pTextureUVArray;

private:
    mutable std::atomic<std::uint32_t> m_nRefCount{0};
    static VertexNormalWeightType s_eVertexNormalWeightType;
};

// The holder class that mesh shapes store and the body and face meshes derive from.
class KY_MESH_API KyaMesh : public KyaMeshPrimitive {
    DECLARE_SERIAL(KyaMesh)

public:
    KyaMesh();
    virtual ~KyaMesh();

    bool DeepCopy(boost::intrusive_ptr<KyaMesh> copy, KyuDuplicateMap& map) const;

protected:
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KyaMeshPrimitive> OnDuplicate(KyuDuplicateMap& map) const override;

    friend void intrusive_ptr_add_ref(const KyaMesh* p)
    {
        intrusive_ptr_add_ref(static_cast<const KyaMeshPrimitive*>(p));
    }
    friend void intrusive_ptr_release(const KyaMesh* p)
    {
        intrusive_ptr_release(static_cast<const KyaMeshPrimitive*>(p));
    }
};

KY_MESH_API CArchive& operator>>(CArchive& ar, KyaMeshPrimitive*& pMesh);
KY_MESH_API CArchive& operator>>(CArchive& ar, KyaMesh*& pMesh);

}  // namespace Ky
