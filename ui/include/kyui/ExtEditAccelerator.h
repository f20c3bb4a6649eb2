#pragma once
// An edit control that answers Ctrl+A (select all), C, V, X and Z itself, before the edit sees the key.
#include <afxwin.h>

namespace KyUI {

class CExtEditAccelerator : public CExtEdit {
    DECLARE_DYNAMIC(CExtEditAccelerator)
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

}  // namespace KyUI
