/*
 * Moves and stretches a dialog's controls by percentage anchors as the dialog is resized.
 * AddAnchor stores the rectangle a control has at the start size together with two percentage
 * pairs, and OnSize passes the new size to ArrangeLayout, which works out each rectangle again
 * from that record. Because the stored rectangles are never updated by a resize, rounding does not
 * build up. The size grip needs no anchors and is put back into the bottom right corner on each
 * resize.
 */
#include <QLayout>
#include <QSizeGrip>
#include <QWidget>

#include "afxwin/ProfUIS.h"

IMPLEMENT_DYNAMIC(CExtResizableDialog, CDialog)

BEGIN_MESSAGE_MAP(CExtResizableDialog, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CExtResizableDialog::~CExtResizableDialog() = default;

BOOL CExtResizableDialog::AddAnchor(UINT nDlgCtrlID, const CSize& AnchorTopLeft, const CSize& AnchorBottomRight)
{
    CWnd* ctrl = GetDlgItem(static_cast<int>(nDlgCtrlID));
    return ctrl ? AddAnchor(ctrl->m_hWnd, AnchorTopLeft, AnchorBottomRight) : FALSE;
}

BOOL CExtResizableDialog::AddAnchor(HWND hWnd, const CSize& AnchorTopLeft, const CSize& AnchorBottomRight)
{
    CWnd* ctrl = FromHandle(hWnd);
    if (!m_pWidget || !ctrl || !ctrl->KyWidget() || AnchorTopLeft.cx < 0) return FALSE;
    if (!m_bAnchored) {
        // From the first anchor on, the places the layout gave are the start of the anchors' arithmetic.
        if (QLayout* layout = m_pWidget->layout()) {
            // Finishes any pending layout pass, so the geometries read below are settled.
            // Disabling must follow, or the layout would move the controls again at the next
            // resize.
            layout->activate();
            layout->setEnabled(false);
        }
        m_szStart = CSize(m_pWidget->width(), m_pWidget->height());
        m_bAnchored = true;
    }
    // Anchoring a control again replaces its earlier record.
    std::erase_if(m_anchors, [&](const Anchor& a) { return a.hWnd == hWnd; });
    const QRect g = ctrl->KyWidget()->geometry();
    // Growth is measured from the size at the start; a later anchor is put back to that size first.
    const int dx = m_pWidget->width() - static_cast<int>(m_szStart.cx),
              dy = m_pWidget->height() - static_cast<int>(m_szStart.cy);
    // A negative cx stands for no second anchor: both corners then move alike and the control
    // keeps its size.
    const CSize br = AnchorBottomRight.cx < 0 ? AnchorTopLeft : AnchorBottomRight;
    // With a start width of 400, a width now of 500 and a left anchor of 100, a control at 350 is
    // stored at 250; ArrangeLayout later gives 250 + 100 = 350 again.
    Anchor a{hWnd,
             RECT{g.left() - dx * AnchorTopLeft.cx / 100, g.top() - dy * AnchorTopLeft.cy / 100,
                  g.left() + g.width() - dx * br.cx / 100, g.top() + g.height() - dy * br.cy / 100},
             AnchorTopLeft, br};
    m_anchors.push_back(a);
    return TRUE;
}

BOOL CExtResizableDialog::RemoveAnchor(UINT nDlgCtrlID)
{
    CWnd* ctrl = GetDlgItem(static_cast<int>(nDlgCtrlID));
    if (!ctrl) return FALSE;
    const size_t before = m_anchors.size();
    std::erase_if(m_anchors, [&](const Anchor& a) { return a.hWnd == ctrl->m_hWnd; });
    return m_anchors.size() != before ? TRUE : FALSE;
}

void CExtResizableDialog::ArrangeLayout(int cx, int cy)
{
    if (!m_pWidget) return;
    if (cx < 0) cx = m_pWidget->width();
    if (cy < 0) cy = m_pWidget->height();
    const int dx = cx - static_cast<int>(m_szStart.cx), dy = cy - static_cast<int>(m_szStart.cy);
    for (const Anchor& a : m_anchors) {
        CWnd* ctrl = FromHandle(a.hWnd);
        if (!ctrl || !ctrl->KyWidget()) continue;
        const int left = a.rcStart.left + dx * a.tl.cx / 100, top = a.rcStart.top + dy * a.tl.cy / 100;
        const int right = a.rcStart.right + dx * a.br.cx / 100, bottom = a.rcStart.bottom + dy * a.br.cy / 100;
        // When the dialog shrinks, a right edge can pass the left one; the size then stops at 0.
        ctrl->KyWidget()->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
    KyPlaceGrip();
}

void CExtResizableDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_bAnchored) ArrangeLayout(cx, cy);
    KyPlaceGrip();
}

void CExtResizableDialog::ShowSizeGrip(BOOL bShow)
{
    m_bShowGrip = bShow != FALSE;
    KyPlaceGrip();
}

BOOL CExtResizableDialog::IsSizeGripVisible() const
{
    // isHidden() is about the grip alone, so a shown grip counts even while the dialog is not yet
    // on screen.
    return m_pGrip && !m_pGrip->isHidden() ? TRUE : FALSE;
}

void CExtResizableDialog::KyPlaceGrip()
{
    if (!m_pWidget) return;
    if (!m_pGrip && m_bShowGrip) m_pGrip = new QSizeGrip(m_pWidget);
    if (!m_pGrip) return;
    m_pGrip->setVisible(m_bShowGrip);
    const QSize s = m_pGrip->sizeHint();
    m_pGrip->setGeometry(m_pWidget->width() - s.width(), m_pWidget->height() - s.height(), s.width(), s.height());
    m_pGrip->raise();
}
