#pragma once
// Fits the active view's camera to the model (animated, 3 % margin); the menu item needs an active view.
#include <kyinteraction/KycCommand.h>

class FitCommand : public Ky::KycUninterruptCommand {
public:
    ~FitCommand() override = default;

protected:
    void OnCommand() override;
    void OnUpdateCommand(CCmdUI* pCmdUI) override;
};
