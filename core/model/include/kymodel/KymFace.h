#pragma once
#include "kymodel/KymLoop.h"
#include "kymodel/KymSurface.h"

namespace Ky {

// A B-rep face: a surface bounded by loops of trimming edges.
class KymFace : public KymShape {
    DECLARE_SERIAL(KymFace)
    friend class KymModel;
    friend class KymLoop;

public:
    ~KymFace() override;  // NOLINT(bugprone-exception-escape): see the definition

    const KymLoop::List& GetLoops() const { return m_loops.Get(); }
    void AddLoop(boost::intrusive_ptr<KymLoop> loop);
    void EraseLoop(boost::intrusive_ptr<KymLoop> loop);
    void ClearLoops();
    boost::intrusive_ptr<KymSurface> GetSurface() const { return m_surface.Get(); }
    void SetSurface(boost::intrusive_ptr<KymSurface> surface);
    void EraseSurface();
    // True as soon as the face has a loop: which loop bounds the outside is not kept here.
    bool HasInnerLoop() const { return !m_loops.Get().empty(); }
    // Turns the normal around; false without a surface.
    bool Reverse();

    void OnParentIsChanged() const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    // From this face's mesh in the body's first cached tessellation when there is one.
    bool CalcBoundingBoxFromProxyMesh(ON_BoundingBox& box) const override;
    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    std::wstring GetShapeName() const override;
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymFace> copy, KyuDuplicateMap& map) const;

protected:
    KymFace() = default;
    void Serialize(CArchive& ar) override;
    void OnFinishDeserialize() override;
    void OnTraverseChildren(KyaVisitor& visitor) const override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<KymLoop::List> m_loops{this};
    KymMemberWrapper<boost::intrusive_ptr<KymSurface>> m_surface{this};
};

}  // namespace Ky
