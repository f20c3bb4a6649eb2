#include "kyfoundation/KyuDeveloperMessageBox.h"

#include <afxmsgbox.h>

namespace Ky {

KyuDeveloperMessageBox& KyuDeveloperMessageBox::Instance()
{
    static KyuDeveloperMessageBox instance;
    return instance;
}

void KyuDeveloperMessageBox::SetDeveloper(bool isDeveloper) { m_isDeveloper = isDeveloper; }

bool KyuDeveloperMessageBox::IsViewDrawing()
{
    // The views are found among the main frame's MDI children; until this library has 3D views there is none,
    // so nothing is drawing and every message shows at once.
    return false;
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
