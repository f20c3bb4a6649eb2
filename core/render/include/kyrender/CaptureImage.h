#pragma once
// An image that fills itself with a copy of a screen area.
#include "afxwin/Monitor.h"
#include "atlimage.h"

class CWnd;

namespace Ky {

class CaptureImage : public ATL::CImage {
public:
    CaptureImage() = default;
    CaptureImage(CaptureImage&& other) noexcept { Attach(other.Detach()); }
    CaptureImage& operator=(CaptureImage&& other) noexcept
    {
        if (this != &other) Attach(other.Detach());
        return *this;
    }

    // A 32-bit bottom-up image of the rectangle (screen coordinates); non-zero on success. Parts outside
    // every screen come out black.
    int CaptureRect(const CRect& rect);
    // The window's screen rectangle, whole even where it lies off the screen.
    int CaptureWindow(CWnd* window);
    int CaptureDisplayMonitor(const MONITORINFO& monitor);
};

}  // namespace Ky
