#pragma once
#include <array>

#include "kymodel/KymShape.h"

namespace Ky {

// A set of straight segments, each with a start and an end colour.
class KymLineSet : public KymShape {
    DECLARE_SERIAL(KymLineSet)
    friend class KymModel;

public:
    using LineColors = std::array<ON_Color, 2>;

    ~KymLineSet() override;

    const std::vector<ON_Line>& GetLines() const { return m_lines.Get(); }
    const std::vector<LineColors>& GetColors() const { return m_colors.Get(); }
    float GetLineWidth() const { return m_fLineWidth.Get(); }
    void SetLines(const std::vector<ON_Line>& lines) { m_lines = lines; }
    void SetColors(const std::vector<LineColors>& colors) { m_colors = colors; }
    void SetLineWidth(float fWidth) { m_fLineWidth = fWidth; }

    void CollectBoundingPoints(std::vector<ON_3fPoint>& points) const override;
    bool CalcBoundingBox(ON_BoundingBox& box) const override;
    std::wstring GetShapeName() const override { return L"LineSet"; }
    bool Transform(const ON_Xform& xform, std::set<void*>& visited) override;

    bool DeepCopy(boost::intrusive_ptr<KymLineSet> copy, KyuDuplicateMap& map) const;

protected:
    KymLineSet() = default;
    void Serialize(CArchive& ar) override;
    void OnTraverseChildren(KyaVisitor&) const override {}
    boost::intrusive_ptr<KymModelObject> OnDuplicate(KyuDuplicateMap& map,
                                                     boost::intrusive_ptr<KymModel> model) const override;

private:
    KymMemberWrapper<std::vector<ON_Line>> m_lines{this};
    KymMemberWrapper<std::vector<LineColors>> m_colors{this};
    KymMemberWrapper<float> m_fLineWidth{this, 1.0f};
};

}  // namespace Ky
