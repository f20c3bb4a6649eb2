#pragma once
#include <opennurbs.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kymodel/KymBody.h"
#include "kymodel/KymBodyObject.h"
#include "kymodel/KymMemberWrapper.h"

namespace Ky {

class KyvView;

// Base of everything a body shows.
class KymShape : public KymBodyObject {
    KY_DECLARE_SERIAL_ABSTRACT(KymShape)
    friend class KymBody;

public:
    const ON_Color& GetColor() const { return m_color.Get(); }
    const std::wstring& GetName() const { return m_name.Get(); }
    bool IsVisible() const { return m_bVisible.Get(); }
    KymBody* GetParentBody() const { return m_pParentBody.Get(); }
    boost::intrusive_ptr<KymShape> GetNextShape() const;
    boost::intrusive_ptr<KymShape> GetPrevShape() const;

    void SetColor(const ON_Color& color) { m_color = color; }
    void SetName(const std::wstring& name) { m_name = name; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }

    void SetLastDrawer(const void* pDrawer, std::uint64_t nStamp) const
    {
        m_pLastDrawer = pDrawer;
        m_nLastDrawerStamp = nStamp;
    }
    bool IsEqualLastDrawer(const void* pDrawer, std::uint64_t nStamp) const
    {
        return m_pLastDrawer == pDrawer && m_nLastDrawerStamp == nStamp;
    }

    void OnParentIsChanged() const override;
    virtual void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const;
    virtual bool CalcBoundingBox(ON_BoundingBox& box) const;
    virtual bool CalcBoundingBoxFromProxyMesh(ON_BoundingBox& box) const { return CalcBoundingBox(box); }
    virtual bool CalcBoundingBoxForCalcScreenZ(ON_BoundingBox& box, const KyvView* pView) const;
    virtual std::wstring GetShapeName() const { return L"Shape"; }
    virtual std::wstring GetLabelName() const;
    virtual bool Transform(const ON_Xform& xform, std::set<void*>& visited) = 0;

    bool DeepCopy(boost::intrusive_ptr<KymShape> copy, KyuDuplicateMap& map) const;

protected:
    KymShape() = default;
    virtual void OnSetParentBody(KymBody* pBody, KymShapeList::iterator position);
    void EraseFromParentBody();
    void Serialize(CArchive& ar) override;
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<ON_Color> m_color{this, ON_Color(0, 255, 0, 255)};
    KymMemberWrapper<std::wstring> m_name{this};
    KymMemberWrapper<bool> m_bVisible{this, true};
    KymMemberWrapper<KymBody*> m_pParentBody{this, nullptr};
    KymMemberWrapper<KymShapeList::iterator> m_itInParentBody{this};
    mutable const void* m_pLastDrawer = nullptr;
    mutable std::uint64_t m_nLastDrawerStamp = 0;
};

}  // namespace Ky
