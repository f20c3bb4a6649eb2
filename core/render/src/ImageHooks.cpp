// The image operations of the kernel's hooks (kymodel/ModelHooks.h, kyexchange/KyxRhinoExporter.h): image files are
// read and written by Qt's image readers and GDI+, which the kernel does not link.
#include <afxwin.h>
#include <atlimage.h>

#include <memory>
#include <string>

#include "kyexchange/KyxRhinoExporter.h"
#include "kyfoundation/Path.h"
#include "kyfoundation/Strings.h"
#include "kymodel/ModelHooks.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {
namespace {

std::shared_ptr<const ATL::CImage> ReadImageFile(const std::wstring& path)
{
    std::wstring stem, extension;
    SplitFileExtension(path, stem, extension, true);
    auto image = std::make_shared<ATL::CImage>();
    // The image readers know no TGA files.
    if (CreateCIString(extension, false) == L"tga") return LoadTGA(path, *image) ? image : nullptr;
    if (FAILED(image->Load(path.c_str()))) return nullptr;
    return image;
}

bool WriteImageFile(const ATL::CImage& image, const std::wstring& path)
{
    return SUCCEEDED(image.Save(path.c_str()));
}

void SaveAlphaImage(const std::wstring& colourFile, std::wstring& alphaFile)
{
    alphaFile.clear();
    if (colourFile.empty()) return;
    Gdiplus::Bitmap source(colourFile.c_str());
    if (source.GetLastStatus() != Gdiplus::Ok || source.GetPixelFormat() != Gdiplus::PixelFormat32bppARGB) return;
    const INT width = static_cast<INT>(source.GetWidth()), height = static_cast<INT>(source.GetHeight());
    Gdiplus::Bitmap grey(width, height, Gdiplus::PixelFormat24bppRGB);
    for (INT y = 0; y < height; ++y)
        for (INT x = 0; x < width; ++x) {
            Gdiplus::Color pixel;
            const BYTE a = source.GetPixel(x, y, &pixel) == Gdiplus::Ok ? pixel.GetA() : 255;
            grey.SetPixel(x, y, Gdiplus::Color(255, a, a, a));
        }
    std::wstring stem, extension;
    if (!SplitFileExtension(colourFile, stem, extension, false)) {
        stem = colourFile;
        extension.clear();
    }
    const std::wstring target = stem + L"_alpha" + extension;
    CLSID png;
    if (GetEncoderClsid(L"image/png", &png) < 0) return;
    // A file that could not be written is not named: the material would point at nothing.
    if (grey.Save(target.c_str(), &png) != Gdiplus::Ok) return;
    alphaFile = target;
}

const bool kImageHooksInstalled = [] {
    ImageFileReadingHook().Install(&ReadImageFile);
    ImageFileWritingHook().Install(&WriteImageFile);
    AlphaImageSavingHook().Install(&SaveAlphaImage);
    return true;
}();

}  // namespace
}  // namespace Ky
