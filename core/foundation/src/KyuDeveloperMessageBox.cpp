#include "kyfoundation/KyuDeveloperMessageBox.h"

#include <afxmsgbox.h>

#include <vector>

#include "kyfoundation/WindowsHelpers.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvView.h"

namespace Ky {

KyuDeveloperMessageBox& KyuDeveloperMessageBox::Instance()
{
    static KyuDeveloperMessageBox instance;
    return instance;
}

void KyuDeveloperMessageBox::SetDeveloper(bool isDeveloper) { m_isDeveloper = isDeveloper; }

bool KyuDeveloperMessageBox::IsViewDrawing()
{
    std::vector<KyvView*> views;
    if (!GetAllKyViews(views)) return false;
    const KyvRenderingContext* rc = views.front()->GetWindowRenderingContext();
    return rc && rc->IsDrawing();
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
