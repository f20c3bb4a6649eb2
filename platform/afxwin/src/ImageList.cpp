// Image lists: images kept as Qt images with the mask applied as alpha.
#include "afxwin/ImageList.h"

#include <QImage>
#include <mutex>
#include <unordered_set>

#include "GdiPrivate.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

// The object behind an HIMAGELIST, whose handle value is simply its address. Every list made by
// ImageList_Create has positive cx and cy, so Slices can divide by cx. Transparency lives in the
// alpha of each image; no separate mask is stored.
struct ImageListData {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;
    // Wrapper made on demand by CImageList::FromHandle. The list owns it, so it lives exactly as
    // long as the list does.
    CImageList* temporary = nullptr;
    ~ImageListData()
    {
        // The wrapper carries m_bKyTemporary, so its destructor does not call back into
        // ImageList_Destroy; with the handle cleared first there is nothing left for it to destroy
        // in any case.
        if (temporary) {
            temporary->m_hImageList = nullptr;
            delete temporary;
        }
    }
};

// Guards the set of live lists only, not the contents of a list.
std::mutex g_mutex;
std::unordered_set<ImageListData*>& Live()
{
    // Allocated once and never freed, so the static DragState, whose CImageList destroys its list
    // at exit, can still look handles up.
    static auto* live = new std::unordered_set<ImageListData*>;
    return *live;
}

ImageListData* DataOf(HIMAGELIST h)
{
    if (!h) return nullptr;
    std::lock_guard lock(g_mutex);
    auto* d = reinterpret_cast<ImageListData*>(h);
    // The address is only compared with the live ones before use. A destroyed or made-up handle is
    // therefore never dereferenced and yields nullptr, which callers turn into their failure
    // value.
    return Live().count(d) ? d : nullptr;
}

QImage Picture(HBITMAP hbm)
{
    KyGdi::Bitmap* b = KyGdi::BitmapOf(hbm);
    // Slices walks the rows as QRgb, which needs the 32-bit format. An unknown bitmap gives a null
    // image, from which Slices makes no images at all.
    return b ? b->Upright().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Cuts the picture into images of the list's size; `transparent` says which pixels the mask takes away.
template <class Transparent>
std::vector<QImage> Slices(const ImageListData& d, QImage picture, Transparent transparent)
{
    std::vector<QImage> out;
    if (picture.isNull()) return out;
    // Without ILC_MASK the predicate is not consulted, so a mask bitmap or key colour passed to
    // such a list has no effect.
    if (d.flags & ILC_MASK)
        for (int y = 0; y < picture.height(); ++y) {
            // The picture was passed by value and scanLine detaches it, so clearing pixels here
            // does not alter the source bitmap.
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (transparent(x, y, row[x])) row[x] = 0;
        }
    // Leftover columns are dropped, but a narrow picture still gives one image. With cx 16, a
    // picture 50 wide gives 3 images and loses 2 columns; one 10 wide gives a single image with 6
    // transparent columns.
    const int n = std::max(1, picture.width() / d.cx);
    for (int i = 0; i < n; ++i) {
        QImage slice(d.cx, d.cy, QImage::Format_ARGB32);
        // Start fully transparent, because the loops below copy only the part of the slice that
        // the picture covers.
        slice.fill(0);
        for (int y = 0; y < std::min(d.cy, picture.height()); ++y)
            for (int x = 0; x < d.cx && i * d.cx + x < picture.width(); ++x)
                slice.setPixel(x, y, reinterpret_cast<const QRgb*>(picture.constScanLine(y))[i * d.cx + x]);
        out.push_back(slice);
    }
    return out;
}

std::vector<QImage> MaskedSlices(const ImageListData& d, HBITMAP hbmImage, HBITMAP hbmMask)
{
    const QImage mask = hbmMask ? Picture(hbmMask) : QImage();
    return Slices(d, Picture(hbmImage), [&](int x, int y, QRgb) {
        // White mask pixels (gray above 127) take the image pixel away. Pixels outside a smaller
        // mask stay, and with no usable mask the whole picture stays.
        return !mask.isNull() && x < mask.width() && y < mask.height() && qGray(mask.pixel(x, y)) > 127;
    });
}

// Returns the index of the first image added, so a strip of 3 added to a list of 5 gives 5 and
// occupies 5 to 7. An empty vector means that the bitmap could not be read and gives -1.
int Append(ImageListData* d, std::vector<QImage> images)
{
    if (!d || images.empty()) return -1;
    const int first = static_cast<int>(d->images.size());
    for (QImage& i : images) d->images.push_back(std::move(i));
    return first;
}

// Mixes every pixel towards the highlight colour and keeps its alpha, so transparent parts stay
// transparent. With amount 0.25, a channel of 200 and a highlight channel of 40 give 200 * 0.75 +
// 40 * 0.25 = 160.
QImage Blend(QImage image, double amount)
{
    const QColor h = KyGdi::Color(GetSysColor(COLOR_HIGHLIGHT));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            auto mix = [&](int a, int b) { return static_cast<int>(a * (1 - amount) + b * amount); };
            row[x] = qRgba(mix(qRed(c), h.red()), mix(qGreen(c), h.green()), mix(qBlue(c), h.blue()), qAlpha(c));
        }
    }
    return image;
}

// State of the one drag the process can have at a time, shared by all CImageList objects. The
// image member is a list of its own, separate from the list the drag started from.
struct DragState {
    CImageList image;
    CPoint hotSpot;
    CPoint position;
    BOOL shown = FALSE;
    CWnd* lock = nullptr;
};
DragState& Drag()
{
    static DragState state;
    return state;
}

}  // namespace

// The two unnamed counts are ignored: a new list has no images, whatever initial count the caller
// asks for.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* d = new ImageListData;
    d->cx = cx;
    d->cy = cy;
    d->flags = flags;
    std::lock_guard lock(g_mutex);
    Live().insert(d);
    return reinterpret_cast<HIMAGELIST>(d);
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    ImageListData* d = DataOf(himl);
    if (!d) return FALSE;
    {
        // The handle leaves the live set before the object is freed, so that no later lookup can
        // return a deleted list. The destructor then runs without the lock.
        std::lock_guard lock(g_mutex);
        Live().erase(d);
    }
    delete d;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    ImageListData* d = DataOf(himl);
    return d ? static_cast<int>(d->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    ImageListData* d = DataOf(himl);
    if (!d) return FALSE;
    // Growing fills the new places with transparent images, to be set later with
    // ImageList_Replace; shrinking drops images from the end.
    QImage blank(d->cx, d->cy, QImage::Format_ARGB32);
    blank.fill(0);
    d->images.resize(uNewCount, blank);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    ImageListData* d = DataOf(himl);
    if (!d || !cx || !cy) return FALSE;
    *cx = d->cx;
    *cy = d->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    ImageListData* d = DataOf(himl);
    return d ? Append(d, MaskedSlices(*d, hbmImage, hbmMask)) : -1;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    ImageListData* d = DataOf(himl);
    if (!d) return -1;
    // Alpha is masked off on both sides, so only the colour decides whether a pixel is
    // transparent. CLR_NONE as the mask colour removes nothing.
    const QRgb key = KyGdi::Color(crMask).rgb() & 0xFFFFFF;
    return Append(d, Slices(*d, Picture(hbmImage),
                            [&](int, int, QRgb c) { return crMask != CLR_NONE && (c & 0xFFFFFF) == key; }));
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    ImageListData* d = DataOf(himl);
    if (!d || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
    std::vector<QImage> slices = MaskedSlices(*d, hbmImage, hbmMask);
    if (slices.empty()) return FALSE;
    // Just the first slice is used, even when the bitmap is wide enough for several.
    d->images[static_cast<size_t>(i)] = slices.front();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    ImageListData* d = DataOf(himl);
    if (!d || i >= static_cast<int>(d->images.size())) return FALSE;
    // -1 removes every image.
    if (i < 0)
        d->images.clear();
    else
        d->images.erase(d->images.begin() + i);
    return TRUE;
}

// Both indexes must already exist; copying never makes the destination longer. The two handles may
// name the same list, which allows reordering with the swap flag.
BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags)
{
    ImageListData* dst = DataOf(himlDst);
    ImageListData* src = DataOf(himlSrc);
    const int nd = dst ? static_cast<int>(dst->images.size()) : 0, ns = src ? static_cast<int>(src->images.size()) : 0;
    if (!dst || !src || iDst < 0 || iDst >= nd || iSrc < 0 || iSrc >= ns) return FALSE;
    // 1 (ILCF_SWAP) exchanges the two images.
    if (uFlags & 1)
        std::swap(dst->images[static_cast<size_t>(iDst)], src->images[static_cast<size_t>(iSrc)]);
    else
        dst->images[static_cast<size_t>(iDst)] = src->images[static_cast<size_t>(iSrc)];
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    ImageListData* d = DataOf(himl);
    // Hands back the previous colour. CLR_NONE is both the initial colour and the answer for an
    // unknown handle.
    return d ? std::exchange(d->bk, clrBk) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    ImageListData* d = DataOf(himl);
    return d ? d->bk : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF,
                      UINT fStyle)
{
    ImageListData* d = DataOf(himl);
    KyGdi::DC* dc = KyGdi::DCOf(hdcDst);
    if (!d || !dc || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
    // Work on a copy: the mask and blend styles below change pixels, and the stored image must
    // stay as it is.
    QImage image = d->images[static_cast<size_t>(i)];
    // One effect applies at most: the mask wins over both blends, and the 50 percent blend over
    // the 25 percent one.
    if (fStyle & ILD_MASK) {
        // The mask alone: black where the image is, white where it is transparent.
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx)
                image.setPixel(xx, yy, qAlpha(image.pixel(xx, yy)) ? 0xFF000000 : 0xFFFFFFFF);
    } else if (fStyle & ILD_BLEND50) {
        image = Blend(image, 0.5);
    } else if (fStyle & ILD_BLEND25) {
        image = Blend(image, 0.25);
    }
    QPainter* painter = dc->Painter();
    if (!painter) return FALSE;
    // A size of zero or less means the list's own size. The size does not scale the image: for a
    // 16 by 16 image, dx 8 draws its left half, while dx 24 widens just the background.
    const int w = dx > 0 ? dx : d->cx, h = dy > 0 ? dy : d->cy;
    // CLR_DEFAULT picks the colour set with ImageList_SetBkColor. If the result is CLR_NONE,
    // nothing is filled and the destination shows through the transparent pixels.
    const COLORREF bk = rgbBk == CLR_DEFAULT ? d->bk : rgbBk;
    if (!(fStyle & ILD_TRANSPARENT) && bk != CLR_NONE) painter->fillRect(QRect(x, y, w, h), KyGdi::Color(bk));
    painter->drawImage(QPoint(x, y), image, QRect(0, 0, w, h));
    dc->Touched(QRect(x, y, w, h));
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    // The zero sizes and CLR_DEFAULT select the list's own image size and background colour.
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo)
{
    ImageListData* d = DataOf(himl);
    if (!d || !pImageInfo || i < 0 || i >= static_cast<int>(d->images.size())) return FALSE;
    *pImageInfo = IMAGEINFO{};
    // The rectangle is given as if the images lay side by side in one strip: with cx 16, image 2
    // spans 32 to 48. The other members stay zero.
    pImageInfo->rcImage = RECT{i * d->cx, 0, (i + 1) * d->cx, d->cy};
    return TRUE;
}

QImage KyImageListImage(HIMAGELIST himl, int i)
{
    ImageListData* d = DataOf(himl);
    if (!d || i < 0 || i >= static_cast<int>(d->images.size())) return QImage();
    return d->images[static_cast<size_t>(i)];
}

CImageList::~CImageList()
{
    // A temporary wrapper belongs to its list and must not destroy it.
    if (!m_bKyTemporary) DeleteImageList();
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    // A compiler may assume that this is not null and drop the test below; passing the pointer
    // through the asm operand hides where it came from.
    const CImageList* self = this;
    asm("" : "+r"(self));  // MFC code calls this through null pointers; keep the test
    return self ? self->m_hImageList : nullptr;
}

// Repeated calls for one list return the same wrapper. Callers must neither delete it nor keep it
// after the list is destroyed.
CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    ImageListData* d = DataOf(hImageList);
    if (!d) return nullptr;
    if (!d->temporary) {
        d->temporary = new CImageList;
        d->temporary->m_hImageList = hImageList;
        d->temporary->m_bKyTemporary = true;
    }
    return d->temporary;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // An object that already holds a list refuses a second one, which would otherwise leak the
    // first.
    if (!DataOf(hImageList) || m_hImageList) return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    // The caller now owns the list; this object's destructor will find nothing to delete.
    return std::exchange(m_hImageList, nullptr);
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList) return FALSE;
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Any list held before is destroyed, even if creating the new one then fails.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask);
}

// Takes the image height from the bitmap and the width from cx: a bitmap of 64 by 16 with cx 16
// gives four images.
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HBITMAP bitmap = ::LoadBitmapW(AfxGetResourceHandle(), lpszBitmapID);
    KyGdi::Bitmap* b = KyGdi::BitmapOf(bitmap);
    if (!b) return FALSE;
    // ILC_MASK has to be set when there is a key colour, since Slices skips masking without it.
    // The images are copies, so the bitmap can be deleted afterwards.
    const BOOL ok = Create(cx, b->height, crMask == CLR_NONE ? ILC_COLOR : ILC_MASK, 0, nGrow) &&
                    ImageList_AddMasked(m_hImageList, bitmap, crMask) >= 0;
    ::DeleteObject(bitmap);
    return ok;
}

BOOL CImageList::Create(CImageList* pImageList)
{
    ImageListData* src = pImageList ? DataOf(pImageList->m_hImageList) : nullptr;
    if (!src || !Create(src->cx, src->cy, src->flags, 0, 1)) return FALSE;
    ImageListData* d = DataOf(m_hImageList);
    // QImage shares pixels until one side writes, so the two lists behave as independent copies.
    d->images = src->images;
    d->bk = src->bk;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Add(m_hImageList, static_cast<HBITMAP>(KyHandle(pbmImage)),
                         static_cast<HBITMAP>(KyHandle(pbmMask)));
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(KyHandle(pbmImage)), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, static_cast<HBITMAP>(KyHandle(pbmImage)),
                             static_cast<HBITMAP>(KyHandle(pbmMask)));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, nImage, KyHandle(pDC), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return ImageList_DrawEx(m_hImageList, nImage, KyHandle(pDC), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}

// Copies the image into the shared drag list, replacing that of an earlier drag. Later changes to
// this list do not affect the drag.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    ImageListData* d = DataOf(m_hImageList);
    if (!d || nImage < 0 || nImage >= static_cast<int>(d->images.size())) return FALSE;
    DragState& s = Drag();
    if (!s.image.Create(d->cx, d->cy, d->flags, 1, 1)) return FALSE;
    DataOf(s.image.m_hImageList)->images = {d->images[static_cast<size_t>(nImage)]};
    s.hotSpot = ptHotSpot;
    s.shown = FALSE;
    return TRUE;
}

void CImageList::EndDrag()
{
    DragState& s = Drag();
    s.image.DeleteImageList();
    s.shown = FALSE;
    s.lock = nullptr;
}

// Success means that BeginDrag has supplied an image; the window and the position are recorded
// either way.
BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    DragState& s = Drag();
    s.lock = pWndLock;
    s.position = point;
    s.shown = TRUE;
    return s.image.m_hImageList != nullptr;
}

BOOL CImageList::DragLeave(CWnd*)
{
    Drag().shown = FALSE;
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    Drag().position = pt;
    return Drag().image.m_hImageList != nullptr;
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    Drag().shown = bShow;
    return TRUE;
}

// The result points into the shared drag state: the caller must not delete it, and EndDrag empties
// it. Either output pointer may be null.
CImageList* CImageList::GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot)
{
    DragState& s = Drag();
    if (!s.image.m_hImageList) return nullptr;
    if (lpPoint) *lpPoint = s.position;
    if (lpPointHotSpot) *lpPointHotSpot = s.hotSpot;
    return &s.image;
}
