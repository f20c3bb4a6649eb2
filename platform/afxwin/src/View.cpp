/*
 * Ties a window to a document and a frame for as long as the window lives. Creation registers the
 * view with the document passed in the create context, and painting goes through OnPrepareDC and
 * then OnDraw. On destruction the view first stops being the frame's active view, then
 * PostNcDestroy deletes the object, whose destructor leaves the document.
 */
#include "afxwin/View.h"

#include "ListPosition.h"
#include "afxwin/DC.h"
#include "afxwin/Document.h"
#include "afxwin/Frame.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
KY_WM_ENTRY(WM_INITIALUPDATE, self->OnInitialUpdate(); return 0;)
END_MESSAGE_MAP()

CView::CView() = default;

// PostNcDestroy deletes the object, so views must be allocated with new.
CView::~CView()
{
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = KyWin::FrameOrViewClass();
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // Otherwise the frame would keep a pointer to a deleted view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_pViewActive == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // Views belong to their window: the object goes with it.
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // The document gets only commands the view left unhandled.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}
void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}
void CView::OnActivateView(BOOL, CView*, CView*) {}
void CView::OnActivateFrame(UINT, CFrameWnd*) {}
void CView::OnDraw(CDC*) {}
void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}
