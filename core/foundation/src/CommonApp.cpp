#include "afxwin.h"
#include "kyfoundation/CoreModule.h"

namespace Ky {

CWinApp* GetKyCommonApp() { return AfxGetApp(); }

}  // namespace Ky
