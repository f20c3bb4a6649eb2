#pragma once
#include "kymodel/KymShape.h"

namespace Ky {

// A text note anchored at a 3-D point, with arrow heads around it.
class KymAnnotation : public KymShape {
    DECLARE_SERIAL(KymAnnotation)
    friend class KymModel;

public:
    const std::vector<ON_3dPoint>& GetArrowHeads() const { return m_arrowHeads.Get(); }
    void SetArrowHeads(const std::vector<ON_3dPoint>& points);
    const ON_3dPoint& GetTextPosition() const { return m_textPosition.Get(); }
    void SetTextPosition(const ON_3dPoint& point) { m_textPosition = point; }
    const std::wstring& GetText() const { return m_text.Get(); }
    void SetText(const std::wstring& text) { m_text = text; }
    char GetFontHeight() const { return m_cFontHeight.Get(); }
    void SetFontHeight(char cHeight) { m_cFontHeight = cHeight; }
    // Makes `count` arrow heads: the first ones kept, the missing ones placed on the ellipse
    // spanned by `a` and `b` around the text position.
    void CreateDefaultArrowHeads(size_t count, const ON_3dVector& a, const ON_3dVector& b);

    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override;
    std::wstring GetLabelName() const override { return GetShapeName(); }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymAnnotation> copy, KyuDuplicateMap& map) const;

protected:
    KymAnnotation() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::vector<ON_3dPoint>> m_arrowHeads{this};
    KymMemberWrapper<ON_3dPoint> m_textPosition{this, ON_3dPoint(0.0, 0.0, 0.0)};
    KymMemberWrapper<std::wstring> m_text{this};
    KymMemberWrapper<char> m_cFontHeight{this, 16};
};

}  // namespace Ky
