#include "kyfoundation/KyuDeveloperMessageBox.h"

#include <afxmsgbox.h>

#include "kyfoundation/WindowsHelpers.h"

namespace Ky {

KyuDeveloperMessageBox& KyuDeveloperMessageBox::Instance()
{
    static KyuDeveloperMessageBox instance;
    return instance;
}

void KyuDeveloperMessageBox::SetDeveloper(bool isDeveloper)
{
    m_isDeveloper = isDeveloper;
}

KyuHook<bool()>& KyuDeveloperMessageBox::ViewDrawingHook()
{
    static constinit KyuHook<bool()> hook("the developer message box's view-drawing probe");
    return hook;
}

bool KyuDeveloperMessageBox::IsViewDrawing()
{
    const KyuHook<bool()>& hook = ViewDrawingHook();
    return hook.IsInstalled() && hook();
}

void KyuDeveloperMessageBox::ShowMessageBox(const CString& text)
{
    if (!m_isDeveloper) return;
    if (IsViewDrawing()) {
        std::lock_guard lock(m_mutex);
        m_pendingMessage = text;
        return;
    }
    AfxMessageBox(text, MB_OK);
}

void KyuDeveloperMessageBox::ShowMessageBoxLater()
{
    if (!m_isDeveloper) return;
    CString message;
    {
        std::lock_guard lock(m_mutex);
        if (m_pendingMessage.IsEmpty()) return;
        message = m_pendingMessage;
        m_pendingMessage.Empty();
    }
    AfxMessageBox(message, MB_OK);
}

}  // namespace Ky
