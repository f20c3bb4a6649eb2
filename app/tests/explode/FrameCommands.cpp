/*
 * Sends commands to the main frame and queries their menu state through its command routing, so
 * that tests take the path of a real menu choice.
 */
#include "FrameCommands.h"

#include "AppChild.h"

namespace ExplodeTest {

void Menu(UINT id)
{
    AfxGetMainWnd()->SendMessage(WM_COMMAND, id, 0);
    AppTest::Pump(20);
}

bool Enabled(UINT id)
{
    struct Recorder : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override
        {
            CCmdUI::Enable(on);
            enabled = on ? 1 : 0;
        }
    } ui;
    ui.m_nID = id;
    // With TRUE, an item without a handler comes out disabled.
    ui.DoUpdate(AfxGetMainWnd(), TRUE);
    return ui.enabled == 1;
}

ON_Xform TransformOf(const BOMInstance* instance)
{
    return instance->GetTransform() ? *instance->GetTransform() : ON_Xform(1.0);
}

}  // namespace ExplodeTest
