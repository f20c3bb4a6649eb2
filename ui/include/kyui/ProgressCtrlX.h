#pragma once
// KyUI::ProgressX::CProgressCtrlX: a progress bar that paints itself (gradient or brush, borders, a two-colour
// percent or position text, a snake that bounces between the ends), with the small DC helpers it draws with.
#include <afxwin.h>

#include "kyui/gridctrl/MemDC.h"

namespace KyUI::ProgressX {

// Style bits of the control besides PBS_VERTICAL.
inline constexpr DWORD PBS_SHOW_PERCENT = 0x0100;
inline constexpr DWORD PBS_SHOW_POSITION = 0x0200;
inline constexpr DWORD PBS_SHOW_TEXTONLY = 0x0300;
inline constexpr DWORD PBS_TIED_TEXT = 0x1000;
inline constexpr DWORD PBS_RUBBER_BAR = 0x2000;
inline constexpr DWORD PBS_REVERSE = 0x4000;
inline constexpr DWORD PBS_SNAKE = 0x8000;

// The off-screen DC the bar paints through.
using CMemDC = KyUI::CMemDC;

class CMyFont : public CFont {};

// Selects something into a DC and puts back what it replaced when it goes.
template <class Traits>
class CSelect {
public:
    CSelect(CDC* pDC, typename Traits::Value value) : m_pDC(pDC), m_old(Traits::Select(pDC, value)) {}
    ~CSelect() { Traits::Select(m_pDC, m_old); }
    CSelect(const CSelect&) = delete;
    CSelect& operator=(const CSelect&) = delete;

private:
    CDC* m_pDC;
    typename Traits::Value m_old;
};

struct FontTraits {
    using Value = CFont*;
    static Value Select(CDC* dc, Value v) { return v ? dc->SelectObject(v) : nullptr; }
};
struct TextColorTraits {
    using Value = COLORREF;
    static Value Select(CDC* dc, Value v) { return dc->SetTextColor(v); }
};
struct BkModeTraits {
    using Value = int;
    static Value Select(CDC* dc, Value v) { return dc->SetBkMode(v); }
};
struct TextAlignTraits {
    using Value = UINT;
    static Value Select(CDC* dc, Value v) { return dc->SetTextAlign(v); }
};
using CSelFont = CSelect<FontTraits>;
using CSelTextColor = CSelect<TextColorTraits>;
using CSelBkMode = CSelect<BkModeTraits>;
using CSelTextAlign = CSelect<TextAlignTraits>;

class CProgressCtrlX : public CProgressCtrl {
public:
    CProgressCtrlX();
    ~CProgressCtrlX() override = default;

    // A stretch along the bar, as offsets from its origin.
    struct Segment {
        int start = 0;
        int end = 0;
        int Length() const { return end - start; }
    };
    struct PaintInfo {
        CDC* pDC = nullptr;
        DWORD dwStyle = 0;
        CRect rcBar;
        int nPos = 0;
        int nLower = 0;
        int nUpper = 0;
    };

    void SetGradientColors(COLORREF first, COLORREF second);
    int SetGradientColorsX(int count, COLORREF first, COLORREF second, ...);
    const CDWordArray& GetGradientColors() const { return m_ardwGradColors; }
    void SetBarBrush(CBrush* pbrBar) { m_pbrBar = pbrBar; }
    void SetBkBrush(CBrush* pbrBk) { m_pbrBk = pbrBk; }
    void SetTextColor(COLORREF clrTextOnBar, COLORREF clrTextOnBk)
    {
        m_clrTextOnBar = clrTextOnBar;
        m_clrTextOnBk = clrTextOnBk;
    }
    void SetTextFormat(const wchar_t* format, DWORD textMode);
    void SetSnakeLength(int length) { m_nSnakeLength = length; }
    int GetSnakeLength() const { return m_nSnakeLength; }
    int GetSnakeTail() const { return m_nTail; }
    void SetBorders(int left, int top, int right, int bottom);
    // The rectangle of a segment on the bar (direction and orientation from the style).
    static CRect SegmentRect(const PaintInfo& info, Segment segment);

protected:
    virtual void PaintGradient(const PaintInfo& info, Segment gradient, Segment clip);
    virtual void PaintGradientBand(const PaintInfo& info, Segment band, Segment clip, COLORREF from, COLORREF to);
    virtual void PaintBarText(const PaintInfo& info, Segment full, Segment filled);
    virtual void PaintClippedText(const PaintInfo& info, Segment clip, const CString& text, CPoint origin);
    virtual BOOL MoveSnake(LRESULT& result, int value, bool isDelta);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg LRESULT OnSetBarColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeltaPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStepIt(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStep(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CDWordArray m_ardwGradColors;
    CBrush* m_pbrBar = nullptr;
    COLORREF m_clrBk;
    CBrush* m_pbrBk = nullptr;
    COLORREF m_clrTextOnBar;
    COLORREF m_clrTextOnBk;
    int m_nTail = 0;
    int m_nSnakeLength = 40;
    int m_nStepSize = 10;
    int m_nBorderLeft = 0;
    int m_nBorderTop = 0;
    int m_nBorderRight = 0;
    int m_nBorderBottom = 0;
};

}  // namespace KyUI::ProgressX
