#pragma once
// Ky::KycPickTool: the tool that picks model elements by click or rubber band, combines them with the selection
// under Ctrl, highlights the element under the resting cursor and can pick modally in a nested message loop. The
// program's tools derive from it.
#include <opennurbs.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kyinteraction/KywModalMessagePump.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvSelectionInfo.h"

namespace Ky {

class KycPickFilter;

class KycPickTool : public KycTool {
public:
    KycPickTool();
    ~KycPickTool() override;

    void OnDraw(KyvRenderingContext* rc) override;
    void OnInitializedDocument() override;
    bool OnMouseMove(UINT nFlags, CPoint point) override;
    // Drops the highlight (and its label) of the element that was under the pointer.
    bool OnMouseLeave() override;
    bool OnLButtonDown(UINT nFlags, CPoint point) override;
    bool OnLButtonUp(UINT nFlags, CPoint point) override;
    bool OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    virtual void ClearSelectedElements();
    virtual std::wstring GetGuideMessage() const;
    // Position, front only.
    virtual void OnPreSelectionHighlight(CPoint point, bool frontOnly);
    // fontHeight: the label's screen font height, in and out.
    virtual std::wstring OnCreateHighlightedElementText(const KyvSelectionInfo& info, int& fontHeight);
    virtual void OnDrawSelectedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc);
    virtual void OnDrawHighlightedElement(const KyvSelectionInfo& info, const ON_Color& color, KyvRenderingContext* rc);
    virtual void OnDrawHighlightedElementLabel(const KyvSelectionInfo& info, const ON_Color& color,
                                               KyvRenderingContext* rc);
    virtual void OnDrawGuideMessage(KyvRenderingContext* rc);

protected:
    // Derived tools may drop or replace picked entries before and after they are combined with the selection.
    virtual void OnVerifySelectedEelments(const CRect&, std::vector<KyvSelectionInfo>&) {}
    virtual void OnVerifySelectedEelments_afterCountAdjusted(const CRect&, std::vector<KyvSelectionInfo>&) {}
    virtual void OnSelectionChange() {}
    virtual void OnHighlightChange() {}
    // True when the camera moved since the highlight was taken.
    virtual bool OnIsNeedInvalidateHighlited() const;
    virtual void OnBeginModalPick() {}
    virtual void OnEndModalPick(KywModalMessagePump::MESSAGE_PUMP_END_STATUS) {}
    virtual bool IsSelectedElementsCompletely();
    virtual CRect OnCalcRectForHighlightedElementLabel(const KyvSelectionInfo& info, const std::wstring& text,
                                                       KyvRenderingContext* rc) const;
    virtual CRect OnCalcRectForPointLabel(const CPoint& point, const std::wstring& text, KyvRenderingContext* rc) const;
    // Key flags, position, out: Ctrl was down, all hits wanted.
    virtual bool Pick_impl(UINT nFlags, CPoint point, bool& ctrl, bool allHits);

public:
    const std::vector<KyvSelectionInfo>& GetSelectedElements() const { return m_selected; }
    void SetSelectedElements(const std::vector<KyvSelectionInfo>& elements);
    std::shared_ptr<KycPickFilter> GetPickFilter() const { return m_pFilter; }
    // Never null.
    void SetPickFilter(std::shared_ptr<KycPickFilter> filter);
    int GetPickRegionSize() const { return m_nPickRegionSize; }
    void SetPickRegionSize(int size) { m_nPickRegionSize = size; }
    const ON_Color& GetSelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(const ON_Color& color) { m_selectedColor = color; }
    const ON_Color& GetHighlightedColor() const { return m_highlightedColor; }
    void SetHighlightedColor(const ON_Color& color) { m_highlightedColor = color; }
    void SetGuideMessage(const std::wstring& message) { m_guideMessage = message; }
    void SetAdditionalCancelKey(UINT key) { m_nAdditionalCancelKey = key; }
    UINT GetKeyByCancel() const { return m_nKeyByCancel; }
    void EnabledRegionalPick(bool enable) { m_bRegionalPick = enable; }
    void EnabledMultiElementPick(bool enable) { m_bMultiElementPick = enable; }
    void EnabledPreSelectionHighlight(bool enable) { m_bPreSelectionHighlight = enable; }
    void DontClearSelectedElementsWhenPick(bool keep) { m_bDontClearSelectedElementsWhenPick = keep; }
    // For front-only picks, for all-hit picks.
    void SetUseGLSelect(bool forPoint, bool forRegion)
    {
        m_bUseGLSelectForPoint = forPoint;
        m_bUseGLSelectForRegion = forRegion;
    }

    bool IsRunning() const { return m_pump && m_pump->IsRunning(); }
    void PickCancel();
    // True when the pick ended normally; a null pump is replaced by a new one. The pump stays attached.
    bool DoModalPick(std::shared_ptr<KywModalMessagePump> pump = nullptr);
    // For callers that run the pump themselves.
    void BeginSyncModalPick(std::shared_ptr<KywModalMessagePump> pump);
    bool EndSyncModalPick();

protected:
    // Background colour, text colour.
    void GetHighlightedElementTextColor(const KyvSelectionInfo& info, std::array<float, 4>& backColor,
                                        std::array<float, 4>& textColor) const;

    bool m_bUseGLSelectForPoint = false;
    bool m_bUseGLSelectForRegion = false;
    bool m_bRegionalPick = false;
    bool m_bMultiElementPick = false;
    bool m_bPreSelectionHighlight = true;
    bool m_bLastPickWasRegion = false;
    std::shared_ptr<KycPickFilter> m_pFilter;
    int m_nPickRegionSize = 2;
    ON_Color m_selectedColor{255, 0, 0, 127};
    ON_Color m_highlightedColor{255, 0, 255, 63};
    KyvSelectionInfo m_highlighted;
    std::vector<KyvSelectionInfo> m_selected;
    std::shared_ptr<KywModalMessagePump> m_pump;
    std::wstring m_guideMessage;
    ON_Xform m_highlightModelView{1.0};
    ON_Xform m_highlightProjection{1.0};
    UINT m_nAdditionalCancelKey = 0;
    UINT m_nKeyByCancel = 0;
    bool m_bDontClearSelectedElementsWhenPick = false;
    CPoint m_ptLast{-1, -1};
    CPoint m_ptDown{0, 0};
    bool m_bDragging = false;
};

}  // namespace Ky
