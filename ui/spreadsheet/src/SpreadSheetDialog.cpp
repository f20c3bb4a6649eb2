// The spreadsheet dialog: its template and the grid that fills it.
#include "kyui/spreadsheet/SpreadSheetDialog.h"

namespace KyUI {

namespace {

// A child dialog of 309 by 176 units without controls: the grid is made in WM_CREATE.
KyDialogTemplate SpreadSheetTemplate()
{
    using namespace KyDlg;
    return KyDialogTemplate(Text(L""), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT,
                            Column({}), 309, 176);
}
KY_REGISTER_DIALOG_TEMPLATE(SpreadSheetDialog::IDD, SpreadSheetTemplate);

constexpr UINT kGridId = 32766;

}  // namespace

IMPLEMENT_DYNAMIC(SpreadSheetDialog, CDialog)

BEGIN_MESSAGE_MAP(SpreadSheetDialog, CExtResizableDialog)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

SpreadSheetDialog::SpreadSheetDialog(CWnd* pParent) : CExtResizableDialog(IDD, pParent), m_pGrid(new SpreadSheetGrid) {}

SpreadSheetDialog::~SpreadSheetDialog()
{
    // The grid's window is destroyed while its object still exists, and only then is the object
    // deleted. Clearing the pointer makes AdjustLayout return early if a size message arrives
    // while the dialog's own window is destroyed.
    if (m_pGrid && m_pGrid->GetSafeHwnd()) m_pGrid->DestroyWindow();
    delete m_pGrid;
    m_pGrid = nullptr;
    if (m_hWnd) DestroyWindow();
}

void SpreadSheetDialog::Initialize(std::shared_ptr<SpreadSheetModel> model)
{
    m_pGrid->Initialize(std::move(model));
}

void SpreadSheetDialog::Reset()
{
    m_pGrid->Reset();
}

BOOL SpreadSheetDialog::OnInitDialog()
{
    CExtResizableDialog::OnInitDialog();
    ShowSizeGrip(FALSE);
    // Fits the grid once at start-up; from then on OnSize does it.
    AdjustLayout();
    return TRUE;
}

void SpreadSheetDialog::DoDataExchange(CDataExchange*) {}

int SpreadSheetDialog::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 from WM_CREATE cancels the creation of the dialog's window, both here and when
    // the grid cannot be created.
    if (CExtResizableDialog::OnCreate(lpCreateStruct) == -1) return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Created with an empty rectangle, because AdjustLayout gives the grid its real size later.
    return m_pGrid->Create(CRect(0, 0, 0, 0), this, kGridId, style) ? 0 : -1;
}

void SpreadSheetDialog::OnSize(UINT nType, int cx, int cy)
{
    CExtResizableDialog::OnSize(nType, cx, cy);
    AdjustLayout();
}

void SpreadSheetDialog::AdjustLayout()
{
    // A size message can arrive before OnCreate has made the grid's window, and then there is
    // nothing to place.
    if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return;
    CRect client;
    GetClientRect(client);
    m_pGrid->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace KyUI
