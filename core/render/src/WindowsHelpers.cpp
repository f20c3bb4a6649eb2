/*
 * Wraps device contexts, GDI+ encoders, PNG resources and the input method in small helpers. The
 * two device-context helpers tie the release to the last shared_ptr copy; the others report
 * failure through their return value.
 */
#include "kyrender/WindowsHelpers.h"

#include <chrono>
#include <thread>

#include "afxwin.h"
#include "imm.h"

namespace Ky {

std::shared_ptr<HDC__> GetAutoReleaseDC(const ATL::CImage& image)
{
    // The deleter holds a reference to image, so the image must outlive each copy of the pointer.
    return std::shared_ptr<HDC__>(image.GetDC(), [&image](HDC) { image.ReleaseDC(); });
}

std::shared_ptr<CDC> GetAutoReleaseDC(CWnd* window)
{
    // With no window the handle is null, and GetDC then gives the context of the whole screen.
    const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    auto dc = std::make_unique<CDC>();
    dc->Attach(::GetDC(hwnd));
    // Detaching first keeps the CDC destructor from deleting a context that has to be released to
    // its window instead.
    return std::shared_ptr<CDC>(dc.release(), [hwnd](CDC* p) {
        ::ReleaseDC(hwnd, p->Detach());
        delete p;
    });
}

int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // The size is in bytes and exceeds count structures, because the strings they point to follow
    // them in the same buffer.
    if (size == 0 || !mimeType) return -1;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mimeType) == 0) {
            if (clsid) *clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

Gdiplus::Status SaveGdiplusImageAndWaitUntilComplete(Gdiplus::Image& image, const std::wstring& path,
                                                     const CLSID* encoder, const Gdiplus::EncoderParameters* parameters)
{
    // A failure stays recorded as the image's last status.
    const Gdiplus::Status status = image.Save(path.c_str(), encoder, parameters);
    if (status != Gdiplus::Ok) return status;
    for (;;) {
        CFile file;
        if (file.Open(path.c_str(), CFile::modeReadWrite | CFile::typeBinary)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Gdiplus::Ok;
}

bool LoadResorucePNG(unsigned int id, HINSTANCE module, ATL::CImage& image)
{
    CPngImage png;
    if (!png.Load(id, module)) return false;
    // Detach hands the bitmap over, so png's destructor does not delete what image now owns.
    image.Attach(static_cast<HBITMAP>(png.Detach()));
    return true;
}

int SetImmOpenStatus(HWND window, int open)
{
    HIMC context = ::ImmGetContext(window);
    if (!context) return 0;
    // Read before the change, because the former state is the result; 0 also stands for a window
    // without an input context.
    const BOOL previous = ::ImmGetOpenStatus(context);
    ::ImmSetOpenStatus(context, open);
    ::ImmReleaseContext(window, context);
    return previous;
}

}  // namespace Ky
