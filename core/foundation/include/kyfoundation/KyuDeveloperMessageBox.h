#pragma once
// Diagnostic messages for developers: shown only in developer mode, and held back while a 3D view draws so that
// no modal box opens in the middle of a frame.
#include <afx.h>

#include <mutex>

#include "kyfoundation/KyuHook.h"

namespace Ky {

class KyuDeveloperMessageBox {
public:
    static KyuDeveloperMessageBox& Instance();

    void SetDeveloper(bool isDeveloper);
    bool IsDeveloper() const { return m_isDeveloper; }
    void ShowMessageBox(const CString& text);
    void ShowMessageBoxLater();

    // Whether the first 3D view is drawing just now; the 3D views install it. Uninstalled, nothing is drawing.
    static KyuHook<bool()>& ViewDrawingHook();

    KyuDeveloperMessageBox(const KyuDeveloperMessageBox&) = delete;
    KyuDeveloperMessageBox& operator=(const KyuDeveloperMessageBox&) = delete;

private:
    KyuDeveloperMessageBox() = default;
    static bool IsViewDrawing();

    bool m_isDeveloper = false;
    CString m_pendingMessage;
    std::mutex m_mutex;
};

}  // namespace Ky
