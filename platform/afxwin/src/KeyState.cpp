/*
 * Keeps the process-wide state behind the Win32 style keyboard, cursor and icon functions and maps
 * it to Qt. NoteKey records key presses in flag arrays that the key state queries read. Cursors
 * and icons share one handle table whose entries are QCursor objects; separate resource maps lead
 * from an instance and id to such a handle. SetCursor remembers the handle and applies its cursor
 * to the window last passed to NoteCursorWindow. The table mutexes are not recursive, so code that
 * holds one must not call a function that takes it again.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "GdiPrivate.h"
#include "ScrollBars.h"
#include "WndEvents.h"

namespace {

// Indexed by virtual-key code: whether the key is down now, and whether it has been pressed an odd
// number of times. The elements are atomic because they are read and written without a lock.
std::array<std::atomic<bool>, 256> g_down{};
std::array<std::atomic<bool>, 256> g_toggled{};

}  // namespace

namespace KyWin {

// Returns 0 for a key with no counterpart, which NoteKey ignores. Letters, digits and function
// keys are runs in both numberings, so an offset is enough: Key_F5 becomes VK_F1 + 4.
UINT VirtualKeyFromQt(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        // Qt reports Shift+Tab as Backtab, while Windows code expects VK_TAB with Shift down.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        // Plus and minus are the keypad's only with the keypad modifier; the main keyboard's =/+ and -/_ keys are
        // the OEM ones.
        case Qt::Key_Plus:
            return keypad ? VK_ADD : 0xBB;  // VK_OEM_PLUS
        case Qt::Key_Equal:
            return 0xBB;
        case Qt::Key_Minus:
            return keypad ? VK_SUBTRACT : 0xBD;  // VK_OEM_MINUS
        case Qt::Key_Underscore:
            return 0xBD;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Period:
            return VK_DECIMAL;
        default:
            return 0;
    }
}

// Finds the digit from the key's position, whatever character the layout or Shift gives it. Scan
// code 14 gives '1' + 4 = '5'; 19 gives '0', which sits after the 9. Other keys give 0.
UINT DigitRowKey(unsigned int nativeScanCode)
{
    // XKB key codes are the kernel's plus 8: KEY_1 (2) .. KEY_9 (10) and KEY_0 (11).
    constexpr unsigned int kOne = 10, kZero = 19;
    if (nativeScanCode < kOne || nativeScanCode > kZero) return 0;
    return nativeScanCode == kZero ? '0' : static_cast<UINT>('1' + (nativeScanCode - kOne));
}

void NoteKey(UINT vk, bool down)
{
    if (vk == 0 || vk > 255) return;
    // Auto-repeat sends further presses while the key is held, so only a change from up to down
    // flips the toggle. The test needs the old state and must come before the assignment below.
    if (down && !g_down[vk]) g_toggled[vk] = !g_toggled[vk];
    g_down[vk] = down;
    // The left and right keys share the state of the generic one, as GetKeyState reports it.
    if (vk == VK_SHIFT) g_down[VK_LSHIFT] = down;
    if (vk == VK_CONTROL) g_down[VK_LCONTROL] = down;
    if (vk == VK_MENU) g_down[VK_LMENU] = down;
}

namespace {
CWnd* g_cursorWindow = nullptr;
}
void NoteCursorWindow(CWnd* wnd)
{
    g_cursorWindow = wnd;
}
CWnd* CursorWindow()
{
    return g_cursorWindow && CWnd::FromHandle(g_cursorWindow->m_hWnd) == g_cursorWindow ? g_cursorWindow : nullptr;
}

}  // namespace KyWin

// The high bit, which makes the SHORT negative, says the key is down; the low bit says it is
// toggled. A held Caps Lock that has just been switched on gives 0x8001.
SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey <= 0 || nVirtKey > 255) return 0;
    SHORT state = g_down[nVirtKey] ? static_cast<SHORT>(0x8000) : 0;
    if (g_toggled[nVirtKey]) state |= 1;
    return state;
}

SHORT GetAsyncKeyState(int vKey)
{
    if (vKey <= 0 || vKey > 255) return 0;
    // Reads the same flags as GetKeyState but leaves out the toggle bit.
    return g_down[vKey] ? static_cast<SHORT>(0x8000) : 0;
}

void KySetKeyState(int nVirtKey, BOOL bDown)
{
    // Takes the same path as a real key, so a simulated press flips the toggle too. A negative
    // code becomes a huge UINT, which NoteKey rejects.
    KyWin::NoteKey(static_cast<UINT>(nVirtKey), bDown != FALSE);
}

void KyResetKeyState()
{
    for (auto& d : g_down) d = false;
    for (auto& t : g_toggled) t = false;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint) return FALSE;
    const QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

namespace {

// Owns the cursors and, because icons are stored as cursors too, the icons. Handles are counters
// from 0x20000 in steps of 4, not pointers, so they must be looked up in cursors before use.
struct CursorTable {
    std::mutex mutex;
    std::map<HCURSOR, QCursor> cursors;
    std::map<std::pair<HINSTANCE, UINT>, HCURSOR> resources;
    std::uintptr_t next = 0x20000;
    HCURSOR current = nullptr;
    // The caller must already hold the mutex; Add does not lock.
    HCURSOR Add(const QCursor& c)
    {
        HCURSOR h = reinterpret_cast<HCURSOR>(next);
        next += 4;
        cursors[h] = c;
        return h;
    }
};
CursorTable& Cursors()
{
    // Never freed, so handles can still be looked up while static objects are being destroyed.
    static auto* table = new CursorTable;
    return *table;
}

}  // namespace

HCURSOR KyCursorFromShape(int shape)
{
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    // Resource ids fit in 16 bits, so keys from 0x10000 up cannot collide with them. Storing the
    // shape as a resource makes each later request return the same handle.
    auto key = std::make_pair(static_cast<HINSTANCE>(nullptr), static_cast<UINT>(0x10000 + shape));
    auto it = t.resources.find(key);
    if (it != t.resources.end()) return it->second;
    HCURSOR h = t.Add(QCursor(static_cast<Qt::CursorShape>(shape)));
    t.resources[key] = h;
    return h;
}

void KyRegisterCursor(HINSTANCE hInstance, UINT nID, HCURSOR hCursor)
{
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    // A second registration under the same id replaces the first. Being listed here also keeps
    // DestroyCursor from erasing the cursor.
    t.resources[{hInstance, nID}] = hCursor;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR name)
{
    // Cursors are found by numeric id only; a name given as a string yields nullptr.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    // A null instance asks for a system cursor. This branch always returns, so registered
    // resources are searched only for a real instance.
    if (!hInstance) {
        switch (id) {
            case 32512:
                return KyCursorFromShape(Qt::ArrowCursor);
            case 32513:
                return KyCursorFromShape(Qt::IBeamCursor);
            case 32514:
                return KyCursorFromShape(Qt::WaitCursor);
            case 32515:
                return KyCursorFromShape(Qt::CrossCursor);
            case 32516:
                return KyCursorFromShape(Qt::UpArrowCursor);
            case 32642:
                return KyCursorFromShape(Qt::SizeFDiagCursor);
            case 32643:
                return KyCursorFromShape(Qt::SizeBDiagCursor);
            case 32644:
                return KyCursorFromShape(Qt::SizeHorCursor);
            case 32645:
                return KyCursorFromShape(Qt::SizeVerCursor);
            case 32646:
                return KyCursorFromShape(Qt::SizeAllCursor);
            case 32648:
                return KyCursorFromShape(Qt::ForbiddenCursor);
            case 32649:
                return KyCursorFromShape(Qt::PointingHandCursor);
            default:
                return nullptr;
        }
    }
    // Locked only now because KyCursorFromShape, used above, takes the same mutex.
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    auto it = t.resources.find({hInstance, id});
    return it == t.resources.end() ? nullptr : it->second;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int nWidth, int nHeight, const void* pvANDPlane,
                     const void* pvXORPlane)
{
    // QPixmap needs a running GUI application, so without one no cursor is made.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 256 || nHeight > 256 || !pvANDPlane || !pvXORPlane) return nullptr;
    if (xHotSpot < 0 || yHotSpot < 0 || xHotSpot >= nWidth || yHotSpot >= nHeight) return nullptr;
    const auto* andBits = static_cast<const BYTE*>(pvANDPlane);
    const auto* xorBits = static_cast<const BYTE*>(pvXORPlane);
    // Rows of both planes are padded to 16 bits: a width of 20 takes (20 + 15) / 16 * 2 = 4 bytes.
    const int stride = (nWidth + 15) / 16 * 2;
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            // The leftmost pixel is the highest bit of its byte.
            const BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
            const bool see = andBits[y * stride + x / 8] & mask, light = xorBits[y * stride + x / 8] & mask;
            // With the AND bit set, XOR 0 is transparent and XOR 1, which on Windows inverts the
            // screen, becomes black. With it clear, XOR 1 is white and XOR 0 black.
            image.setPixel(x, y, see ? (light ? 0xFF000000u : 0u) : (light ? 0xFFFFFFFFu : 0xFF000000u));
        }
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    return t.Add(QCursor(QPixmap::fromImage(image), xHotSpot, yHotSpot));
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    // A cursor that a resource id or a standard shape refers to is kept and success reported,
    // because later loads return the same handle.
    for (const auto& entry : t.resources)
        if (entry.second == hCursor) return TRUE;
    return t.cursors.erase(hCursor) ? TRUE : FALSE;
}

namespace KyWin {
// Copies the cursor out under the lock, so the caller can use it without holding the mutex.
bool CursorOf(HCURSOR h, QCursor& out)
{
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    auto it = t.cursors.find(h);
    if (it == t.cursors.end()) return false;
    out = it->second;
    return true;
}
}  // namespace KyWin

bool KyQtCursor(HCURSOR hCursor, QCursor& cursor)
{
    return KyWin::CursorOf(hCursor, cursor);
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR previous;
    {
        // This block ends before the cursor is applied, since CursorOf locks the same mutex.
        CursorTable& t = Cursors();
        std::lock_guard lock(t.mutex);
        previous = t.current;
        t.current = hCursor;
    }
    CWnd* wnd = KyWin::CursorWindow();
    QWidget* widget = wnd ? wnd->KyWidget() : nullptr;
    QCursor cursor;
    // A hosted native window (a GL view's) shows its own cursor, not its container's.
    QWindow* hosted = wnd ? wnd->KyHostedWindow() : nullptr;
    if (widget) {
        // A null handle hides the pointer. An unknown handle leaves the widget's cursor alone,
        // although it has been recorded as current.
        if (hCursor && KyWin::CursorOf(hCursor, cursor)) {
            widget->setCursor(cursor);
            if (hosted) hosted->setCursor(cursor);
        } else if (!hCursor) {
            widget->setCursor(Qt::BlankCursor);
            if (hosted) hosted->setCursor(Qt::BlankCursor);
        }
    }
    return previous;
}

HCURSOR GetCursor()
{
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    return t.current;
}

namespace {

// Maps resource ids to icon handles only; the pictures themselves are in CursorTable.
struct IconTable {
    std::mutex mutex;
    std::map<std::pair<HINSTANCE, UINT>, HICON> resources;
};
IconTable& Icons()
{
    static auto* table = new IconTable;
    return *table;
}

}  // namespace

// Builds a cursor entry from the colour bitmap, making pixels transparent where the mask is white.
// Where the mask is smaller than the image, the pixels outside it stay as they are.
HICON CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo || !piconinfo->hbmColor || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const auto* color = KyGdi::BitmapOf(piconinfo->hbmColor);
    if (!color) return nullptr;
    QImage image = color->Upright().convertToFormat(QImage::Format_ARGB32);
    if (const auto* mask = piconinfo->hbmMask ? KyGdi::BitmapOf(piconinfo->hbmMask) : nullptr) {
        const QImage m = mask->Upright();
        for (int y = 0; y < std::min(image.height(), m.height()); ++y)
            for (int x = 0; x < std::min(image.width(), m.width()); ++x)
                if (qGray(m.pixel(x, y)) > 127) image.setPixel(x, y, 0u);
    }
    // An icon ignores the given hot spot and uses its centre: 32 by 32 gives 16, 16.
    const int hotX = piconinfo->fIcon ? image.width() / 2 : static_cast<int>(piconinfo->xHotspot);
    const int hotY = piconinfo->fIcon ? image.height() / 2 : static_cast<int>(piconinfo->yHotspot);
    CursorTable& t = Cursors();
    std::lock_guard lock(t.mutex);
    return t.Add(QCursor(QPixmap::fromImage(image), hotX, hotY));
}

BOOL DestroyIcon(HICON hIcon)
{
    {
        // The icon lock is released before DestroyCursor takes the cursor lock, so the two are
        // never held together here. Registered icons are kept, like registered cursors.
        IconTable& icons = Icons();
        std::lock_guard lock(icons.mutex);
        for (const auto& entry : icons.resources)
            if (entry.second == hIcon) return TRUE;
    }
    return DestroyCursor(hIcon);
}

void KyRegisterIcon(HINSTANCE hInstance, UINT nID, HICON hIcon)
{
    IconTable& t = Icons();
    std::lock_guard lock(t.mutex);
    t.resources[{hInstance, nID}] = hIcon;
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    if (!hInstance && id == 32512) {
        // Checked before the static below is initialized, so a call made too early fails without
        // fixing a result for later calls.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
        // Built once from the application's window icon, or as a plain white square if there is
        // none. Later calls return the same handle, even if the window icon has changed since.
        static HICON application = [] {
            QPixmap pixmap = QGuiApplication::windowIcon().pixmap(32, 32);
            if (pixmap.isNull()) {
                pixmap = QPixmap(32, 32);
                pixmap.fill(Qt::white);
            }
            CursorTable& t = Cursors();
            std::lock_guard lock(t.mutex);
            return t.Add(QCursor(pixmap, 16, 16));
        }();
        return application;
    }
    IconTable& t = Icons();
    std::lock_guard lock(t.mutex);
    auto it = t.resources.find({hInstance, id});
    return it == t.resources.end() ? nullptr : it->second;
}

// Icons are cursors with a pixmap. A standard shape has none, so its handle gives false here
// although it is valid as a cursor.
bool KyQtIcon(HICON hIcon, QPixmap& pixmap)
{
    QCursor cursor;
    if (!KyWin::CursorOf(hIcon, cursor)) return false;
    pixmap = cursor.pixmap();
    return !pixmap.isNull();
}

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        default:
            // Everything but the drag distance comes from ScrollMetric; a negative answer from it
            // is reported as 0.
            return std::max(0, KyWin::ScrollMetric(nIndex));
    }
}
