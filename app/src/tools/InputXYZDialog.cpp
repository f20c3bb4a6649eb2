#include "merovant/InputXYZDialog.h"

#include <kyrender/KyvView.h>

#include "merovant/BOMTreeSyncTool.h"
#include "merovant/CTarvikView.h"
#include "merovant/MoveCommand.h"
#include "merovant/ToolCommandStrings.h"
#include "merovant/UndoRedoBuffer.h"

namespace {

KyDialogTemplate InputXYZTemplate()
{
    using namespace KyDlg;
    auto axis = [](const wchar_t* name, UINT edit) {
        return Row({Label(IDC_STATIC, Text(name)).MinSize(8, 8), Edit(edit).MinSize(64, 14)});
    };
    return KyDialogTemplate(
        Text(L"Move Distance", L"移動量入力"), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        Column({Row({axis(L"&X", InputXYZDialog::IDC_X), axis(L"&Y", InputXYZDialog::IDC_Y),
                     axis(L"&Z", InputXYZDialog::IDC_Z)}),
                Row({Stretch(), DefPush(IDOK, Text(L"OK")).MinSize(50, 14),
                     Push(IDCANCEL, Text(L"Cancel", L"キャンセル")).MinSize(50, 14),
                     Push(InputXYZDialog::IDC_APPLY, Text(L"&Apply", L"適用(&A)")).MinSize(50, 14)})}),
        255, 48);
}
KY_REGISTER_DIALOG_TEMPLATE(InputXYZDialog::IDD, InputXYZTemplate);

}  // namespace

BEGIN_MESSAGE_MAP(InputXYZDialog, CDialogEx)
ON_BN_CLICKED(InputXYZDialog::IDC_APPLY, &InputXYZDialog::OnApply)
END_MESSAGE_MAP()

InputXYZDialog::InputXYZDialog() : CDialogEx(IDD, nullptr) {}

InputXYZDialog::~InputXYZDialog() = default;

void InputXYZDialog::SetTargets(Ky::KyvView* view, const std::vector<MoveTarget>& targets)
{
    m_command = std::make_shared<MoveAndCreateLineCommand>(view);
    m_command->SetTargets(targets);
    // The lines of a numeric move are meant to be seen, as those of the move tool's line mode.
    m_command->SetLineVisible(true);
    m_bApplied = false;
}

void InputXYZDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_X, m_x);
    DDX_Text(pDX, IDC_Y, m_y);
    DDX_Text(pDX, IDC_Z, m_z);
}

bool InputXYZDialog::CheckValues()
{
    // A field that is not a number has had its message; its member keeps the value before.
    UpdateData(TRUE);
    if (m_x == 0.0 && m_y == 0.0 && m_z == 0.0) {
        AfxMessageBox(IDS_XYZ_ALL_ZERO, MB_OK);
        return false;
    }
    return true;
}

void InputXYZDialog::RunFromStart()
{
    if (m_bApplied) {
        m_command->Undo();
        m_bApplied = false;
    }
    m_command->SetTransform(ON_Xform::TranslationTransformation(m_x, m_y, m_z));
    m_command->DoCommand();
}

void InputXYZDialog::OnApply()
{
    if (!m_command || !CheckValues()) return;
    RunFromStart();
    m_bApplied = true;
}

void InputXYZDialog::OnOK()
{
    if (!m_command || !CheckValues()) return;
    RunFromStart();
    UndoRedoBuffer::GetInstance()->Push(m_command);
    // Closed without reading the fields again: a field refused now would keep the dialog open over a command
    // that is already on the buffer.
    EndDialog(IDOK);
}

void InputXYZDialog::OnCancel()
{
    if (m_command && m_bApplied) {
        m_command->Undo();
        m_bApplied = false;
    }
    CDialogEx::OnCancel();
}

void RunNumericMoveDialog(Ky::KyvView* view)
{
    Ky::KyvView* active = GetActiveKyvView();
    auto* tool = active ? dynamic_cast<BOMTreeSyncTool*>(active->GetCurrentTool().get()) : nullptr;
    if (!tool) return;
    const std::vector<MoveTarget> targets = BOMTreeSyncTool::GetMoveTargets(tool->GetSelectedElements());
    if (targets.empty()) return;
    InputXYZDialog dialog;
    dialog.SetTargets(view, targets);
    dialog.DoModal();
}
