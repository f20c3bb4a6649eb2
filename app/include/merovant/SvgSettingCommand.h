#pragma once
// The File menu's "SVG出力設定" (32829): runs the SVG settings dialog; always enabled.
#include <kyinteraction/KycCommand.h>

class SvgSettingCommand : public Ky::KycUninterruptCommand {
protected:
    // The dialog writes the settings itself on OK.
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};
