#pragma once
// "バルーン情報のリセット" (32816): after a confirmation, drops every work plane, balloon and leader record of the
// active document; instance and move-line records stay. It cannot be undone.
#include <kyinteraction/KycCommand.h>

class ResetBalloonCommand : public Ky::KycUninterruptCommand {
protected:
    void OnCommand() override;
    // Enabled when the active document holds a work plane.
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};
