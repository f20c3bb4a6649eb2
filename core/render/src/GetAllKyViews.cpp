// The 3D views of the main frame's MDI children.
#include <afxwin.h>

#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

// Appends to views without clearing it, and returns true only if this call added a view.
bool GetAllKyViews(std::vector<KyvView*>& views)
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
    if (!frame || !frame->m_hWndMDIClient) return false;
    CWnd* client = CWnd::FromHandle(frame->m_hWndMDIClient);
    if (!client) return false;
    bool appended = false;
    for (CWnd* child = client->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!dynamic_cast<CMDIChildWnd*>(child)) continue;
        // Only the first child window of an MDI child is looked at, so a view nested deeper, in a
        // splitter for instance, is not found.
        CWnd* first = child->GetWindow(GW_CHILD);
        if (auto* view = dynamic_cast<KyvView*>(first)) {
            views.push_back(view);
            appended = true;
        }
    }
    return appended;
}

}  // namespace Ky
