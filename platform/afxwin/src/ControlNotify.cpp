/*
 * Carries the shared traffic between a common control, its parent and its Qt view. Notifications
 * go out synchronously through SendControlNotify, so a parent's handler may change or destroy the
 * control before the call returns. ScrollingControlMessage uses it for focus changes and turns
 * scroll, wheel and font messages into calls on the view. For custom draw, PainterDC lends a
 * memory context and ReleasePainterDC blends the result onto the painter; the two share the
 * Overlays map and must be called as a pair while the painter is still active.
 */
#include "ControlNotify.h"

#include <QImage>
#include <map>

#include "GdiPrivate.h"
#include "afxwin/Control.h"
#include "afxwin/ImageList.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <QPainter>
#include <QSize>

#include <algorithm>
#include <cwchar>

namespace KyWin {

// After the send nothing of `ctrl` is read, because the handler may have deleted it. The receiver
// gets the address of `hdr` itself, so a handler can write answers into the larger notification
// record that starts with it.
LRESULT SendControlNotify(CWnd* ctrl, NMHDR* hdr, UINT code)
{
    hdr->hwndFrom = ctrl->m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(ctrl->GetDlgCtrlID());
    hdr->code = code;
    if (CWnd* parent = ctrl->GetParent())
        return ::SendMessageW(parent->m_hWnd, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    LRESULT result = 0;
    ctrl->OnChildNotify(WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr), &result);
    return result;
}

void CopyText(const CString& text, LPWSTR buffer, int cch)
{
    // LPSTR_TEXTCALLBACKW is a marker value and not memory, so it must never be written to.
    if (!buffer || cch <= 0 || buffer == LPSTR_TEXTCALLBACKW) return;
    // One place is kept for the terminator: "abcdef" into cch 4 copies "abc" and puts the zero in
    // buffer[3].
    const int n = std::min(text.GetLength(), cch - 1);
    std::wmemcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
}

namespace {

void ScrollBarMessage(QScrollBar* bar, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case SB_LINEDOWN:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case SB_PAGEUP:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case SB_PAGEDOWN:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case SB_TOP:
            bar->setValue(bar->minimum());
            break;
        case SB_BOTTOM:
            bar->setValue(bar->maximum());
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The position travels in 16 bits and is read as signed, so 0xFFFF means -1; the bar
            // clamps it to its range.
            bar->setValue(static_cast<short>(HIWORD(wParam)));
            break;
        default:
            break;
    }
}

}  // namespace

bool ScrollingControlMessage(CWnd* ctrl, QAbstractScrollArea* view, HFONT& font, UINT message, WPARAM wParam,
                             LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
        case WM_MOUSEWHEEL:
            if (view) {
                QScrollBar* bar = view->verticalScrollBar();
                // A positive delta moves towards the top: 240 with a single step of 10 is two
                // notches, so the value drops by 2 * 3 * 10 = 60.
                bar->setValue(bar->value() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * bar->singleStep());
            }
            return true;
        case WM_VSCROLL:
        case WM_HSCROLL:
            if (view)
                ScrollBarMessage(message == WM_VSCROLL ? view->verticalScrollBar() : view->horizontalScrollBar(),
                                 wParam);
            return true;
        case WM_SETFONT:
            // A handle that is no font leaves both the view and `font` as they were, so WM_GETFONT
            // keeps reporting the last font applied.
            if (KyGdi::Font* f = KyGdi::FontOf(reinterpret_cast<HFONT>(wParam)); f && view) {
                view->setFont(f->Q());
                font = reinterpret_cast<HFONT>(wParam);
            }
            if (lParam) ctrl->Invalidate();
            return true;
        case WM_GETFONT:
            result = reinterpret_cast<LRESULT>(font);
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // Taken before the notification, since `ctrl` may be gone afterwards; the test below
            // compares the pointer without following it.
            const HWND hWnd = ctrl->m_hWnd;
            NMHDR hdr{};
            SendControlNotify(ctrl, &hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            if (CWnd::FromHandle(hWnd) == ctrl) ctrl->Invalidate();
            return true;
        }
        default:
            return false;
    }
}

namespace {

// A memory DC over a transparent picture of the area: drawing in it keeps only what the handler drew.
struct PainterOverlay {
    // Borrowed from the caller and used again in ReleasePainterDC.
    QPainter* painter;
    QRect area;
    HBITMAP bitmap;
    HGDIOBJ previous;
};
std::map<HDC, PainterOverlay>& Overlays()
{
    static std::map<HDC, PainterOverlay> overlays;
    return overlays;
}

}  // namespace

HDC PainterDC(QPainter* painter, const QRect& area)
{
    if (!painter || area.isEmpty()) return nullptr;
    const HBITMAP bitmap = KyGdi::NewBitmap(area.width(), area.height(), 32, true, true);
    KyGdi::Bitmap* b = KyGdi::BitmapOf(bitmap);
    if (!b) return nullptr;
    // The whole picture is blended over the control later, so pixels the handler leaves alone must
    // start out transparent.
    b->View().fill(Qt::transparent);
    const HDC hdc = ::CreateCompatibleDC(nullptr);
    if (!hdc) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    const HGDIOBJ previous = ::SelectObject(hdc, bitmap);
    // The handler draws in client coordinates.
    ::SetViewportOrgEx(hdc, -area.left(), -area.top(), nullptr);
    Overlays()[hdc] = PainterOverlay{painter, area, bitmap, previous};
    return hdc;
}

void ReleasePainterDC(HDC hdc)
{
    auto it = Overlays().find(hdc);
    if (it == Overlays().end()) return;
    // A copy, because erasing the entry invalidates the iterator.
    const PainterOverlay overlay = it->second;
    Overlays().erase(it);
    ::SelectObject(hdc, overlay.previous);
    ::DeleteDC(hdc);
    if (KyGdi::Bitmap* b = KyGdi::BitmapOf(overlay.bitmap)) {
        const QImage drawn = b->View();
        // Save and restore keep the composition mode from leaking into the control's own drawing.
        // With an area at (20, 5), the handler's point (20, 5) fell on pixel (0, 0), and drawing
        // at the area's corner puts it back.
        overlay.painter->save();
        overlay.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        overlay.painter->drawImage(overlay.area.topLeft(), drawn);
        overlay.painter->restore();
    }
    ::DeleteObject(overlay.bitmap);
}

void DrawListImage(QPainter* painter, CImageList* list, int index, const QPoint& at)
{
    if (!painter || !list || !list->m_hImageList || index < 0 || index >= ImageList_GetImageCount(list->m_hImageList))
        return;
    const QImage image = KyImageListImage(list->m_hImageList, index);
    if (!image.isNull()) painter->drawImage(at, image);
}

QSize ListImageSize(CImageList* list)
{
    int cx = 0, cy = 0;
    if (!list || !list->m_hImageList || !ImageList_GetIconSize(list->m_hImageList, &cx, &cy)) return QSize(0, 0);
    return QSize(cx, cy);
}

}  // namespace KyWin
