/*
 * Copies a rectangle of the screen into this image as 32-bit pixels; a window or a monitor is
 * first turned into its screen rectangle.
 */
#include "kyrender/CaptureImage.h"

#include "afxwin.h"

namespace Ky {

int CaptureImage::CaptureRect(const CRect& rect)
{
    Destroy();
    if (!Create(rect.Width(), rect.Height(), 32)) return 0;
    HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return 0;
    const BOOL copied =
        ::BitBlt(GetDC(), 0, 0, rect.Width(), rect.Height(), display, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    ::DeleteDC(display);
    // Pairs the GetDC() call in the BitBlt arguments, so that the bitmap is not left selected into
    // the image's DC.
    ReleaseDC();
    return copied;
}

int CaptureImage::CaptureWindow(CWnd* window)
{
    if (!window) return 0;
    CRect rect;
    window->GetWindowRect(&rect);
    return CaptureRect(rect);
}

int CaptureImage::CaptureDisplayMonitor(const MONITORINFO& monitor)
{
    return CaptureRect(CRect(monitor.rcMonitor));
}

}  // namespace Ky
