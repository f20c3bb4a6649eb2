/*
 * Lets the user pick one level out of a chain of nested assemblies and parts, and highlights the
 * shapes of the chosen level in the view meanwhile. OnInitDialog saves the pick tool's selection,
 * fills the list from m_targets and triggers the first highlight; OnSelchangeList renews it at
 * each change. OnOK leaves the result in m_selectedIndex, while OnClose puts the earlier selection
 * back. The window position is kept in the registry between uses.
 */
#include "merovant/SelectPartsAssyDialog.h"

#include <kyfoundation/RegistryUtil.h>
#include <kyinteraction/KycPickTool.h>
#include <kyrender/KyvView.h>

#include <list>

#include "merovant/BalloonTool.h"
#include "merovant/CTarvikView.h"

namespace {

constexpr const wchar_t* kSection = L"SelectPartsAssyDialog";
constexpr const wchar_t* kPosition = L"Position";

}  // namespace

BEGIN_MESSAGE_MAP(SelectPartsAssyDialog, CDialogEx)
ON_LBN_SELCHANGE(IDC_PARTS_ASSY_LIST, &SelectPartsAssyDialog::OnSelchangeList)
ON_WM_CLOSE()
END_MESSAGE_MAP()

SelectPartsAssyDialog::SelectPartsAssyDialog() : CDialogEx(IDD) {}

// The index is the nesting depth: 0 gives no indent, while 2 gives eight spaces and the corner
// sign before the name.
std::wstring SelectPartsAssyDialog::LineText(const PartsAssyCandidate& entry, int index)
{
    std::wstring text;
    if (index > 0) text = std::wstring(static_cast<std::size_t>(index) * 4, L' ') + L"\u2514 ";
    return text + entry.m_instanceName + L"(" + entry.m_partsId + L" - " + entry.m_instanceId + L")";
}

void SelectPartsAssyDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PARTS_ASSY_LIST, m_listBox);
}

BOOL SelectPartsAssyDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_listBox; the list cannot be filled before
    // it. The selection must be saved before OnSelchangeList below replaces it.
    CDialogEx::OnInitDialog();
    if (Ky::KyvView* view = GetActiveKyvView())
        if (auto* pick = dynamic_cast<Ky::KycPickTool*>(view->GetCurrentTool().get()))
            m_savedSelection = pick->GetSelectedElements();
    RestorePosition();
    SetWindowText(m_title.c_str());
    for (const PartsAssyCandidate& entry : m_targets)
        m_listBox.AddString(LineText(entry, m_listBox.GetCount()).c_str());
    // The innermost candidate, the part, is chosen and shown first.
    m_listBox.SetCurSel(m_listBox.GetCount() - 1);
    // SetCurSel sends no LBN_SELCHANGE, so the handler is called by hand. With no targets the
    // selection is -1 and the handler returns without highlighting.
    OnSelchangeList();
    return TRUE;
}

void SelectPartsAssyDialog::RestorePosition()
{
    std::list<int> position;
    if (!Ky::RegistryUtil::Load(kSection, kPosition, position) || position.size() < 2) return;
    CRect rect;
    if (!GetWindowFrame(rect)) return;
    rect.MoveToXY(position.front(), *std::next(position.begin()));
    // A position from another screen layout comes back onto the nearest monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfo(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const CRect work(monitor.rcWork);
        // Right is handled before left, and bottom before top, so a dialog larger than the work
        // area keeps its top left corner in view. On a work area from 0 to 1920, a dialog 400 wide
        // saved at 1800 ends at 2200 and moves back by 280 to 1520.
        if (rect.right > work.right) rect.OffsetRect(work.right - rect.right, 0);
        if (rect.left < work.left) rect.OffsetRect(work.left - rect.left, 0);
        if (rect.bottom > work.bottom) rect.OffsetRect(0, work.bottom - rect.bottom);
        if (rect.top < work.top) rect.OffsetRect(0, work.top - rect.top);
    }
    SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool SelectPartsAssyDialog::GetWindowFrame(CRect& rect) const
{
    // A dialog is never minimised or maximised, so its normal-position rectangle is its window rectangle; that one
    // is in the frame's coordinates, as SetWindowPos is.
    if (!GetSafeHwnd()) return false;
    GetWindowRect(&rect);
    return true;
}

void SelectPartsAssyDialog::OnOK()
{
    // Stored now because the list box no longer exists once DoModal has returned. It is -1 when no
    // line is selected.
    m_selectedIndex = m_listBox.GetCurSel();
    CDialogEx::OnOK();
}

BOOL SelectPartsAssyDialog::DestroyWindow()
{
    CRect rect;
    // The position has to be read before the base call, which destroys the window.
    if (GetWindowFrame(rect)) Ky::RegistryUtil::Save(kSection, kPosition, std::list<int>{rect.left, rect.top});
    return CDialogEx::DestroyWindow();
}

void SelectPartsAssyDialog::OnSelchangeList()
{
    Ky::KyvView* view = GetActiveKyvView();
    if (!view) return;
    const std::shared_ptr<Ky::KycTool> tool = view->GetCurrentTool();
    auto* pick = dynamic_cast<Ky::KycPickTool*>(tool.get());
    auto* balloon = dynamic_cast<BalloonTool*>(tool.get());
    if (!pick && !balloon) return;
    const int index = m_listBox.GetCurSel();
    // The row number serves as the index into m_targets, so the list must keep the order in which
    // OnInitDialog added the entries.
    if (index < 0 || index >= static_cast<int>(m_targets.size())) return;
    std::vector<Ky::KyvSelectionInfo> shapes;
    CollectTargetShapes(m_targets[static_cast<std::size_t>(index)], shapes);
    if (pick)
        pick->SetSelectedElements(shapes);
    else
        balloon->m_highlightedElements = std::move(shapes);
    view->InvalidateRect(nullptr, TRUE);
}

void SelectPartsAssyDialog::OnClose()
{
    if (Ky::KyvView* view = GetActiveKyvView()) {
        // The shared pointer keeps the tool alive while the raw pointers from the casts are in
        // use.
        const std::shared_ptr<Ky::KycTool> tool = view->GetCurrentTool();
        if (auto* pick = dynamic_cast<Ky::KycPickTool*>(tool.get()))
            pick->SetSelectedElements(m_savedSelection);
        else if (auto* balloon = dynamic_cast<BalloonTool*>(tool.get()))
            balloon->ClearHighlightedElements();
        view->InvalidateRect(nullptr, TRUE);
    }
    CDialogEx::OnClose();
}
