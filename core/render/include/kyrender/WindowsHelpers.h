#pragma once
// Helpers that the framework's windows, images and tools share: TGA files, device contexts that release
// themselves, GDI+ encoders, PNG resources, the frames' views and the input-method state; with those without
// windows (kyfoundation/WindowsHelpers.h).
#include <memory>
#include <string>
#include <vector>

#include "atlimage.h"
#include "gdiplus.h"
#include "kyfoundation/WindowsHelpers.h"
#include "windows.h"

class CDC;
class CWinApp;
class CWnd;

namespace Ky {

class KyvView;
class KywMDIChildWnd;

// Truevision TGA: types 1 (colour-mapped, 24-bit map), 2 (true colour), 3 (grey), 9 and 10 (run-length).
// On failure the image is left as it was.
bool LoadTGA(const std::wstring& path, ATL::CImage& image);
// Uncompressed, rows bottom-up, with the 26-byte footer; 8-bit images with a 32-bit colour map. The target
// is replaced only once the whole file is written.
bool SaveTGA(const std::wstring& path, const ATL::CImage& image);

// The image's device context, released back to the image with the last holder.
std::shared_ptr<HDC__> GetAutoReleaseDC(const ATL::CImage& image);
// The window's device context, released with ReleaseDC with the last holder.
std::shared_ptr<CDC> GetAutoReleaseDC(CWnd* window);

// Appends the 3D view of every MDI child frame of the calling thread's main window (an MDI frame); true when
// any was appended.
bool GetAllKyViews(std::vector<KyvView*>& views);
// The active MDI child of the calling thread's main window (an MDI frame) when it is a KywMDIChildWnd, and
// that child's active view when it is a KyvView; null otherwise.
KywMDIChildWnd* GetActiveKyChildFrame();
KyvView* GetActiveKyView();

// The application object of the calling module (AfxGetApp).
CWinApp* GetKyCommonApp();

// The index of the first encoder whose MIME type equals `mimeType` (case-sensitive), its class id in
// `clsid`; -1 when none does.
int GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid);
// Saves and waits until the file can be opened for reading and writing.
Gdiplus::Status SaveGdiplusImageAndWaitUntilComplete(Gdiplus::Image& image, const std::wstring& path,
                                                     const CLSID* encoder,
                                                     const Gdiplus::EncoderParameters* parameters);

// The PNG resource `id` of `module`; the image takes over the decoded bitmap.
bool LoadResorucePNG(unsigned int id, HINSTANCE module, ATL::CImage& image);

// Opens or closes the window's input method; returns the previous state (0 without an input context).
int SetImmOpenStatus(HWND window, int open);

}  // namespace Ky
