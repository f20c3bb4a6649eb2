#include "kyui/ShowProgressDialog.h"

#include <kyfoundation/CoreModule.h>
#include <kyfoundation/Strings.h>

#include "ProgressResourceIds.h"
#include "kyui/ProgressCtrlX.h"
#include "kyui/UIModule.h"

#include <chrono>

namespace KyUI {

namespace {

// The polling loop runs the toolkit's events (input, painting) at most once in this time: a look at them costs
// more than the rest of a pass, and neither a click nor a repaint needs to come sooner. Loops that sleep as
// long between passes run them on every pass.
constexpr auto kToolkitEventsFrame = std::chrono::milliseconds(10);
thread_local std::chrono::steady_clock::time_point t_toolkitEventsRun;

}  // namespace

IMPLEMENT_DYNAMIC(ShowProgressDialog, CDialog)

BEGIN_MESSAGE_MAP(ShowProgressDialog, CDialog)
ON_BN_CLICKED(IDC_KYUI_PROGRESS_STOP, &ShowProgressDialog::OnBnClickedStopButton)
END_MESSAGE_MAP()

ShowProgressDialog::ShowProgressDialog(CWnd* owner, bool plainWindow, bool snake, bool log)
    : CDialog(log ? IDD_KYUI_PROGRESS_LOG : IDD_KYUI_PROGRESS, owner),
      m_pProgress(new ProgressX::CProgressCtrlX),
      m_pOwnerWnd(owner),
      m_bSnake(snake),
      m_bPlainWindow(plainWindow),
      m_bLog(log)
{
}

ShowProgressDialog::~ShowProgressDialog()
{
    if (m_hWnd) DestroyWindow();
    delete m_pProgress;
}

BOOL ShowProgressDialog::Create()
{
    Ky::ResourceHandleSwapper swapper(GetKyrandelUIInstanceHandle());
    // A new dialog paints on its first pass.
    t_toolkitEventsRun = {};
    return CDialog::Create(m_bLog ? IDD_KYUI_PROGRESS_LOG : IDD_KYUI_PROGRESS, m_pOwnerWnd);
}

void ShowProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KYUI_PROGRESS_BAR, *m_pProgress);
    // The log template's status is an edit control; this layer would remake a subclassed window as a static.
    if (!m_bLog) DDX_Control(pDX, IDC_KYUI_PROGRESS_STATUS, m_status);
}

BOOL ShowProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_bPlainWindow) {
        ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
        ModifyStyleEx(0, WS_EX_APPWINDOW);
        if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    if (m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd()) {
        CRect owner, self;
        m_pOwnerWnd->GetWindowRect(&owner);
        GetWindowRect(&self);
        SetWindowPos(nullptr, (owner.left + owner.right) / 2 - self.Width() / 2,
                     (owner.top + owner.bottom) / 2 - self.Height() / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    m_pProgress->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    const DWORD snakeBits = ProgressX::PBS_SNAKE | ProgressX::PBS_RUBBER_BAR;
    if (m_bSnake) {
        m_pProgress->SetStep(1);
        m_pProgress->SetSnakeLength(50);
        m_pProgress->SetBorders(1, 1, 1, 1);
        m_pProgress->SetBkColor(RGB(192, 192, 192));
        m_pProgress->ModifyStyle(0, snakeBits, SWP_FRAMECHANGED);
    } else {
        m_pProgress->SetTextFormat(L"%d%%", ProgressX::PBS_SHOW_PERCENT);
        m_pProgress->ModifyStyle(snakeBits, 0, SWP_FRAMECHANGED);
    }
    m_pProgress->SetGradientColors(RGB(166, 210, 255), RGB(0, 128, 255));
    return TRUE;
}

void ShowProgressDialog::SetProgressParam(std::uint64_t current, std::uint64_t total)
{
    if (total == 0 || !m_pProgress->GetSafeHwnd()) return;
    const int pos = static_cast<int>(static_cast<double>(current) / static_cast<double>(total) * 100.0);
    if (pos != static_cast<int>(m_pProgress->SendMessage(PBM_GETPOS)))
        m_pProgress->SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos));
}

void ShowProgressDialog::StepIt()
{
    if (m_pProgress->GetSafeHwnd()) m_pProgress->SendMessage(PBM_STEPIT);
}

void ShowProgressDialog::SetStatusText(const wchar_t* text)
{
    if (m_bStopPushed) return;
    if (CWnd* status = GetDlgItem(IDC_KYUI_PROGRESS_STATUS)) status->SetWindowText(text ? text : L"");
}

void ShowProgressDialog::DisableStop()
{
    if (CWnd* stop = GetDlgItem(IDC_KYUI_PROGRESS_STOP)) stop->EnableWindow(FALSE);
}

void ShowProgressDialog::OnBnClickedStopButton()
{
    m_bStopPushed = true;
    if (CWnd* status = GetDlgItem(IDC_KYUI_PROGRESS_STATUS))
        status->SetWindowText(Ky::LoadResourceString(IDS_KYUI_ABORTING).c_str());
    DisableStop();
}

void PumpProgressDialog(ShowProgressDialog& dialog)
{
    MSG msg;
    const auto now = std::chrono::steady_clock::now();
    const bool runToolkit = now - t_toolkitEventsRun >= kToolkitEventsFrame;
    if (runToolkit) t_toolkitEventsRun = now;
    if (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | (runToolkit ? 0u : PM_NOYIELD)))
        ::DispatchMessage(&msg);
    // The first look has run the toolkit's events when they were due; the second only takes what is queued.
    if (dialog.GetSafeHwnd() && ::PeekMessage(&msg, dialog.GetSafeHwnd(), 0, 0, PM_REMOVE | PM_NOYIELD) &&
        !dialog.IsDialogMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

}  // namespace KyUI
