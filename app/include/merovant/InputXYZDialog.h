#pragma once
// "移動量入力": the numeric move of the selected parts by X, Y and Z. Apply previews the move, OK makes it for good
// and hands it to the undo buffer, Cancel takes the preview back.
#include <afxwin.h>

#include <memory>
#include <vector>

#include "merovant/MoveTarget.h"

class MoveAndCreateLineCommand;
namespace Ky {
class KyvView;
}

class InputXYZDialog : public CDialogEx {
public:
    enum : UINT { IDD = 322, IDC_X = 1013, IDC_Y = 1014, IDC_Z = 1015, IDC_APPLY = 1016 };

    InputXYZDialog();
    ~InputXYZDialog() override;

    // A new line command for the targets (visible lines), no preview yet.
    void SetTargets(Ky::KyvView* view, const std::vector<MoveTarget>& targets);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnApply();

    const std::shared_ptr<MoveAndCreateLineCommand>& GetCommand() const { return m_command; }
    bool IsApplied() const { return m_bApplied; }

    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Reads the fields; false (after message 139) when all three are zero.
    bool CheckValues();
    // Takes back a preview, then runs the command once from the state before the dialog.
    void RunFromStart();

    std::shared_ptr<MoveAndCreateLineCommand> m_command;
    bool m_bApplied = false;
};

// The numeric-move entry of a move command without targets: the selection of the active view's tree sync tool
// becomes the targets, and with at least one the dialog runs for `view`.
void RunNumericMoveDialog(Ky::KyvView* view);
