/*
 * Hands out MFC's application object, or null when there is none.
 */
#include "afxwin.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

CWinApp* GetKyCommonApp()
{
    return AfxGetApp();
}

}  // namespace Ky
