#pragma once
// The triangle mesh of one B-rep body: one face mesh per face, joined into body-wide vertex, normal and
// colour arrays and stitched along the edges the faces share. The body's triangle and index arrays are
// computed from the face meshes on demand.
#include <KyaMeshPrimitive.h>

#include <kyfoundation/InsertionOrderedMap.h>
#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <vector>

#include "kytessellation/KyaMeshFace.h"
#include "kytessellation/KyaTessellateObserver.h"

namespace Ky {

class KymBody;
class KymFace;

class KyaMeshBody : public KyaMesh {
    DECLARE_SERIAL(KyaMeshBody)

public:
    // In the order the faces were tessellated (the body's shape order): the joined arrays follow it.
    using FaceMap = InsertionOrderedMap<KymFace*, boost::intrusive_ptr<KyaMeshFace>>;

    KyaMeshBody(boost::intrusive_ptr<KymBody> body, double distTole, double creaseAngle, double curveTole);
    ~KyaMeshBody() override;

    // Builds the mesh on the calling thread; observer may be null. False when no face gave a mesh.
    // Throws KymTessellationAbortException when the observer's stop request is seen after a stored face.
    bool Tessellate(KyaTessellateObserver* observer);

    boost::intrusive_ptr<const KyaMeshFace> GetTessellatedFace(boost::intrusive_ptr<const KymFace> face) const;
    const FaceMap& GetAllTessellatedFaces() const { return m_faces; }
    void EraseTessellatedFace(boost::intrusive_ptr<const KymFace> face);
    KymBody* GetBody() const { return m_pBody; }
    double GetDistTole() const { return m_dDistTole; }
    double GetCurveTole() const { return m_dCurveTole; }

    bool IsNormalPerVertex() const override;
    bool IsColorPerVertex() const override;
    bool IsEmpty() const override;
    void SetVertexIndexArray(std::shared_ptr<TriangleArray> p) override;
    std::shared_ptr<const TriangleArray> GetVertexIndexArray() const override;
    std::shared_ptr<TriangleArray> GetModifiableVertexIndexArray() override;
    void SetNormalIndexArray(std::shared_ptr<IndexArray> p) override;
    std::shared_ptr<const IndexArray> GetNormalIndexArray() const override;
    std::shared_ptr<IndexArray> GetModifiableNormalIndexArray() override;
    void SetColorIndexArray(std::shared_ptr<IndexArray> p) override;
    std::shared_ptr<const IndexArray> GetColorIndexArray() const override;
    std::shared_ptr<IndexArray> GetModifiableColorIndexArray() override;
    // The triangle's own face mesh answers, so that summing over the body does not join its arrays per triangle.
    double GetTriangleArea(size_t nTriangle) const override;

    bool DeepCopy(boost::intrusive_ptr<KyaMeshBody> target, KyuDuplicateMap& map) const;

protected:
    KyaMeshBody();
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KyaMeshPrimitive> OnDuplicate(KyuDuplicateMap& map) const override;
    bool OnRemoveDegenerateMesh(KyaMeshDegenJudge& judge, bool bJudge) override;

    std::shared_ptr<TriangleArray> GetVertexIndexArray_impl() const;
    std::shared_ptr<IndexArray> GetNormalIndexArray_impl() const;
    std::shared_ptr<IndexArray> GetColorIndexArray_impl() const;

    friend void intrusive_ptr_add_ref(const KyaMeshBody* p) { intrusive_ptr_add_ref(static_cast<const KyaMesh*>(p)); }
    friend void intrusive_ptr_release(const KyaMeshBody* p) { intrusive_ptr_release(static_cast<const KyaMesh*>(p)); }

private:
    bool TessellateFaces(KyaTessellateObserver* observer);
    // The body's faces in shape order, and a face's position among them (-1 when it is none of them).
    std::vector<boost::intrusive_ptr<KymFace>> CollectFaces() const;
    int FaceIndex(const KymFace* face) const;
    // Meshes again the neighbours of faces that had to be meshed finer, so that they do not merge those away.
    void KeepNarrowFaces(const std::vector<boost::intrusive_ptr<KymFace>>& faces);
    bool Merge();
    bool Stitch();

    KymBody* m_pBody = nullptr;
    double m_dDistTole = 0.0;
    double m_dCurveTole = 8.0;
    FaceMap m_faces;
};

}  // namespace Ky
