#include "afxwin/Dialog.h"
#include "afxwin/WndScroll.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <deque>

#include "afxwin/DataExchange.h"
#include "afxwin/WinApp.h"
#include "afxwin/WinThread.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

namespace {

std::deque<KyDialogAnswer>& Answers()
{
    static std::deque<KyDialogAnswer> answers;
    return answers;
}

bool IsPushButton(CWnd* wnd)
{
    auto* b = dynamic_cast<CButton*>(wnd);
    return b && (b->KyButtonType() == BS_PUSHBUTTON || b->KyButtonType() == BS_DEFPUSHBUTTON) &&
           !(b->GetStyle() & BS_PUSHLIKE);
}

}  // namespace

void KyQueueDialogAnswer(KyDialogAnswer answer)
{
    Answers().push_back(std::move(answer));
}
void KyClearDialogAnswers()
{
    Answers().clear();
}
int KyPendingDialogAnswers()
{
    return static_cast<int>(Answers().size());
}

KyDialogAnswer KyTakeDialogAnswer()
{
    if (Answers().empty()) return {};
    KyDialogAnswer answer = std::move(Answers().front());
    Answers().pop_front();
    return answer;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate)
{
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = LOWORD(reinterpret_cast<UINT_PTR>(lpszTemplateName));
}

CDialog::~CDialog()
{
    if (m_hWnd) DestroyWindow();
    m_kyOwned.clear();
}

QWidget* CDialog::KyCreateWidget(CREATESTRUCT& cs, QWidget* parent)
{
    if (cs.style & WS_CHILD) return new QWidget(parent);
    auto* w = new QWidget(parent ? parent->window() : nullptr,
                          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    return w;
}

void CDialog::KyAddTemplateControl(CWnd* pCtrl, UINT nID, bool owned)
{
    m_kyOrder.push_back(nID);
    if (owned) m_kyOwned.emplace_back(pCtrl);
}

void CDialog::KyForgetControl(CWnd* pCtrl)
{
    for (auto it = m_kyOwned.begin(); it != m_kyOwned.end(); ++it)
        if (it->get() == pCtrl) {
            m_kyOwned.erase(it);
            return;
        }
}

BOOL CDialog::KyCreateFromTemplate(CWnd* pParentWnd, bool bModal)
{
    const UINT id = m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName)
                        ? LOWORD(reinterpret_cast<UINT_PTR>(m_lpszTemplateName))
                        : m_nIDTemplate;
    KyDialogTemplate tmpl;
    HINSTANCE module = nullptr;
    if (m_hWnd || !id || !KyFindDialogTemplate(id, tmpl, module)) return FALSE;
    m_nIDTemplate = id;
    DWORD style = tmpl.m_dwStyle;
    if (bModal) style = (style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !pParentWnd) return FALSE;
    const CString caption = tmpl.m_caption.Resolve(module);
    m_kyOrder.clear();
    if (!CreateEx(0, L"#32770", caption.GetString(), style & ~static_cast<DWORD>(WS_VISIBLE), CRect(0, 0, 0, 0),
                  pParentWnd, 0))
        return FALSE;
    if (bModal) m_pWidget->setWindowModality(Qt::ApplicationModal);
    if (!KyBuildDialogControls(this, tmpl, module)) {
        DestroyWindow();
        return FALSE;
    }
    const CSize least = KyDialogUnitsToPixels(m_pWidget, tmpl.m_cx, tmpl.m_cy);
    QSize size =
        m_pWidget->layout()->sizeHint().expandedTo(QSize(static_cast<int>(least.cx), static_cast<int>(least.cy)));
    m_pWidget->resize(size);
    m_pWidget->layout()->activate();
    const HWND self = m_hWnd;
    // Placed before WM_INITDIALOG, as Windows does, so that OnInitDialog may move the dialog elsewhere; the native
    // window is made first, so that its frame counts in the window rectangle from the start.
    if (!child) {
        m_pWidget->winId();
        CenterWindow(pParentWnd);
    }
    const QPoint placed = m_pWidget->pos();
    CWnd* first = GetNextDlgTabItem(nullptr);
    const LRESULT focus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(KyHwnd(first)), 0);
    if (!IsWindow(self)) return FALSE;
    // Pages made by OnInitDialog may need more room.
    if (m_pWidget->layout() && m_pWidget->layout()->isEnabled()) {
        const QSize grown = m_pWidget->size().expandedTo(m_pWidget->layout()->sizeHint());
        if (grown != m_pWidget->size()) m_pWidget->resize(grown);
    }
    // Centred again for the size OnInitDialog left, unless OnInitDialog placed it itself.
    if (!child && m_pWidget->pos() == placed) CenterWindow(pParentWnd);
    // The first control may have been replaced in OnInitDialog (DDX_Control): look again.
    if (focus)
        if (CWnd* firstNow = GetNextDlgTabItem(nullptr)) GotoDlgCtrl(firstNow);
    if (!bModal && (tmpl.m_dwStyle & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = LOWORD(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    m_bKyModal = false;
    return KyCreateFromTemplate(pParentWnd ? pParentWnd : AfxGetMainWnd(), false);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    if (owner && !owner->m_hWnd) owner = nullptr;
    const HWND hOwner = KyHwnd(owner);
    m_bKyModal = true;
    m_bKyModalDone = false;
    m_nModalResult = -1;
    // The owner is disabled while the dialog runs, as Windows does; the dialog's end enables it again.
    const bool disableOwner = owner && owner->IsWindowEnabled();
    auto restoreOwner = [&] {
        if (disableOwner && IsWindow(hOwner)) {
            owner->EnableWindow(TRUE);
            owner->SetActiveWindow();
        }
    };
    try {
        if (disableOwner) owner->EnableWindow(FALSE);
        if (!KyCreateFromTemplate(owner, true)) {
            restoreOwner();
            m_bKyModal = false;
            return -1;
        }
    } catch (...) {
        if (m_hWnd) DestroyWindow();
        restoreOwner();
        m_bKyModal = false;
        throw;
    }
    const HWND self = m_hWnd;
    bool quit = false;
    int quitCode = 0;
    if (!m_bKyModalDone) {
        ShowWindow(SW_SHOW);
        if (KyDialogAnswer answer = KyTakeDialogAnswer()) {
            answer(*this);
            if (IsWindow(self) && !m_bKyModalDone) EndDialog(IDCANCEL);
        } else {
            CWinThread* thread = AfxGetThread();
            while (!m_bKyModalDone && IsWindow(self)) {
                MSG msg;
                if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                    // WM_QUIT ends the dialog and goes on to the outer loop.
                    quit = true;
                    quitCode = static_cast<int>(msg.wParam);
                    break;
                }
                if (!thread || !thread->PreTranslateMessage(&msg)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
        }
    }
    if (IsWindow(self)) {
        ShowWindow(SW_HIDE);
        restoreOwner();
        DestroyWindow();
    } else {
        restoreOwner();
    }
    m_bKyModal = false;
    if (quit) ::PostQuitMessage(quitCode);
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bKyModal) {
        m_bKyModalDone = true;
        // Wake the dialog's loop.
        ::PostMessageW(nullptr, WM_NULL, 0, 0);
    } else {
        // A modeless dialog is only hidden, as EndDialog does on Windows.
        ShowWindow(SW_HIDE);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::PostNcDestroy()
{
    m_kyOwned.clear();
    m_kyOrder.clear();
    CWnd::PostNcDestroy();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYDOWN || pMsg->message > WM_SYSKEYUP) return CWnd::PreTranslateMessage(pMsg);
    CWnd* target = FromHandle(pMsg->hwnd);
    if (!target || (target != this && !IsChild(target))) return FALSE;
    // A page or palette leaves the dialog keys to the dialog or frame around it.
    if (m_dwStyle & WS_CHILD) return FALSE;
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        // A window of the program's own (not one of the standard controls) is asked first whether it takes them.
        if (!dynamic_cast<KyControl*>(target) &&
            (target->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)) & DLGC_WANTALLKEYS))
            return FALSE;
        if (pMsg->wParam == VK_RETURN) {
            if (auto* edit = dynamic_cast<CEdit*>(target);
                edit && (edit->GetStyle() & ES_MULTILINE) && (edit->GetStyle() & ES_WANTRETURN))
                return FALSE;
            if (IsPushButton(target)) {
                static_cast<CButton*>(target)->Click();
                return TRUE;
            }
            const DWORD def = GetDefID();
            const UINT id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            CWnd* button = GetDlgItem(static_cast<int>(id));
            if (button && !button->IsWindowEnabled()) return TRUE;
            SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(KyHwnd(button)));
            return TRUE;
        }
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled()) return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(KyHwnd(cancel)));
        return TRUE;
    }
    // The keys of a modal dialog's controls stay in the dialog: the frame behind it sees none (no accelerators).
    if (m_bKyModal && dynamic_cast<KyControl*>(target)) {
        target->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CLOSE: {
            // Closing a dialog is its cancel command.
            CWnd* cancel = GetDlgItem(IDCANCEL);
            if (!cancel || cancel->IsWindowEnabled())
                SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(KyHwnd(cancel)));
            return 0;
        }
        case DM_GETDEFID:
            return static_cast<LRESULT>(GetDefID());
        case DM_SETDEFID:
            SetDefID(static_cast<UINT>(wParam));
            return TRUE;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CDialog::SetDefID(UINT nID)
{
    if (auto* old = dynamic_cast<CButton*>(GetDlgItem(static_cast<int>(LOWORD(GetDefID()))));
        old && old->KyButtonType() == BS_DEFPUSHBUTTON)
        old->SetButtonStyle(BS_PUSHBUTTON);
    m_nKyDefID = nID;
    if (auto* b = dynamic_cast<CButton*>(GetDlgItem(static_cast<int>(nID))); b && b->KyButtonType() == BS_PUSHBUTTON)
        b->SetButtonStyle(BS_DEFPUSHBUTTON);
}

DWORD CDialog::GetDefID() const
{
    if (m_nKyDefID) return MAKELONG(m_nKyDefID, DC_HASDEFID);
    for (CWnd* child : KyChildren())
        if (auto* b = dynamic_cast<CButton*>(child); b && b->KyButtonType() == BS_DEFPUSHBUTTON)
            return MAKELONG(b->GetDlgCtrlID(), DC_HASDEFID);
    return MAKELONG(IDOK, DC_HASDEFID);
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    std::vector<CWnd*> stops;
    for (CWnd* child : KyChildren())
        if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled() &&
            !(child->KyWidget() && child->KyWidget()->isHidden()))
            stops.push_back(child);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), pWndCtl);
    if (it == stops.end()) return bPrevious ? stops.back() : stops.front();
    if (bPrevious) return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

CWnd* CDialog::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    const std::vector<CWnd*> children = KyChildren();
    auto it = std::find(children.begin(), children.end(), pWndCtl);
    if (it == children.end()) return nullptr;
    auto first = it;
    while (first != children.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    auto last = it + 1;
    while (last != children.end() && !((*last)->GetStyle() & WS_GROUP)) ++last;
    if (bPrevious) return it == first ? *(last - 1) : *(it - 1);
    return it + 1 == last ? *first : *(it + 1);
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(GetFocus())) const_cast<CDialog*>(this)->GotoDlgCtrl(next);
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* prev = GetNextDlgTabItem(GetFocus(), TRUE)) const_cast<CDialog*>(this)->GotoDlgCtrl(prev);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl) return;
    pWndCtrl->SetFocus();
    // An edit given the focus by the dialog has its whole text selected.
    if (auto* edit = dynamic_cast<CEdit*>(pWndCtrl)) edit->SetSel(0, -1);
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect) return;
    const CSize a = KyDialogUnitsToPixels(m_pWidget, lpRect->left, lpRect->top);
    const CSize b = KyDialogUnitsToPixels(m_pWidget, lpRect->right, lpRect->bottom);
    *lpRect = RECT{a.cx, a.cy, b.cx, b.cy};
}

void CDialog::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* w = GetDlgItem(nID)) w->SetWindowText(lpszString);
}

int CDialog::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    CWnd* w = GetDlgItem(nID);
    if (!w) {
        if (lpStr && nMaxCount > 0) *lpStr = 0;
        return 0;
    }
    return w->GetWindowText(lpStr, nMaxCount);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID)) w->GetWindowText(rString);
    return rString.GetLength();
}

void CDialog::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format(L"%d", static_cast<int>(nValue));
    else
        s.Format(L"%u", nValue);
    SetDlgItemText(nID, s);
}

UINT CDialog::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(s.GetString(), &end, 10);
    const bool ok =
        !s.IsEmpty() && end && *end == 0 && errno == 0 &&
        (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= static_cast<long long>(UINT32_MAX)));
    if (lpTrans) *lpTrans = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    return static_cast<UINT>(SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0));
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
    return 0;
}

LRESULT CDialog::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    CWnd* w = GetDlgItem(nID);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL)
{
    m_clrBackground = color;
    if (!m_pWidget) return;
    QPalette p = m_pWidget->palette();
    p.setColor(QPalette::Window, QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                                        static_cast<int>((color >> 16) & 0xFF)));
    m_pWidget->setPalette(p);
    m_pWidget->setAutoFillBackground(true);
}

// The CWnd members that stand on the dialog's templates.

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (m_hWnd || !pParent) return FALSE;
    CWnd* old = pParent->GetDlgItem(static_cast<int>(nID));
    if (!old || old == this || !old->KyWidget()) return FALSE;
    QWidget* ow = old->KyWidget();
    const CString cls = old->KyClassName();
    CString text;
    old->GetWindowText(text);
    const DWORD style = old->GetStyle();
    const QRect geometry = ow->geometry();
    const QSize least = ow->minimumSize();
    const QSize most = ow->maximumSize();
    const bool hidden = ow->isHidden();
    const bool enabled = old->IsWindowEnabled();
    if (!CreateEx(old->GetExStyle(), cls.GetString(), text.GetString(),
                  (style & ~static_cast<DWORD>(WS_VISIBLE)) | WS_CHILD,
                  CRect(geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1), pParent, nID))
        return FALSE;
    QWidget* nw = m_pWidget;
    nw->setMinimumSize(nw->minimumSize().expandedTo(least));
    // A width the template fixes stays fixed.
    nw->setMaximumSize(nw->maximumSize().boundedTo(most).expandedTo(nw->minimumSize()));
    // Same place among the siblings (dialog order) and in the layout.
    nw->stackUnder(ow);
    if (QWidget* holder = ow->parentWidget(); holder && holder->layout())
        delete holder->layout()->replaceWidget(ow, nw);
    nw->setGeometry(geometry);
    if (!hidden) ShowWindow(SW_SHOW);
    if (!enabled) EnableWindow(FALSE);
    old->DestroyWindow();
    if (auto* dialog = dynamic_cast<CDialog*>(pParent)) dialog->KyForgetControl(old);
    return TRUE;
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
