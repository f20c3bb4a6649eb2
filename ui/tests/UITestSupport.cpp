/*
 * Supplies the window tests with input, event processing and a record of what controls tell their
 * parent. Press queues the moves and the release first and sends the press last, so a handler that
 * runs its own loop finds them waiting. The notifications this causes arrive in
 * NotifyParent::OnNotify, which logs them and returns the answer a test has prepared. Pump works
 * off what is left, and the fixture calls it before and after each test, along with a reset of the
 * key state.
 */
#include "UITestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace KyUITest {

CWinApp& App()
{
    // Made on the first call and never deleted, so the object lasts for all tests of the process.
    static CWinApp* app = new CWinApp(L"KyUITest");
    return *app;
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is checked, so Pump(0) still makes one full pass.
    do {
        QCoreApplication::processEvents();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    } while (timer.elapsed() < ms);
}

void WindowTest::SetUp()
{
    KyTest::QtTest::SetUp();
    App();
    KyResetKeyState();
    Pump();
}

void WindowTest::TearDown()
{
    KyResetKeyState();
    Pump();
}

BOOL NotifyParent::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Reflection first, as the framework does.
    if (CWnd* ctrl = CWnd::FromHandle(hdr->hwndFrom); ctrl && ctrl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    Notice n;
    n.code = hdr->code;
    // Has to be asked now, while the notification is being delivered.
    if (auto* multi = dynamic_cast<KyUI::CMultiTree*>(CWnd::FromHandle(hdr->hwndFrom)))
        n.emulated = multi->IsEmulatedNotify();
    const UINT code = hdr->code;
    // A band's click carries a bare header: only the tree-view notifications name an item.
    if (code == TVN_SELCHANGING || code == TVN_SELCHANGED || code == TVN_BEGINDRAG || code == TVN_BEGINRDRAG) {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(hdr);
        // A deselection has no new item, so the old one is named instead.
        n.item = nm->itemNew.hItem ? nm->itemNew.hItem : nm->itemOld.hItem;
        n.ptDrag = nm->ptDrag;
    }
    // The callback runs before the notice is logged, so it sees the log without the current entry.
    if (onNotify) onNotify(hdr);
    log.push_back(n);
    *pResult = answers.count(code) ? answers[code] : 0;
    return TRUE;
}

namespace {

void Post(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers modifiers)
{
    // The queue takes ownership of a posted event and deletes it, hence new here and plain locals
    // where events are sent.
    QCoreApplication::postEvent(
        target, new QMouseEvent(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers));
}

}  // namespace

void Press(QWidget* target, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
           std::vector<QPoint> moves, bool release)
{
    QPoint last = at;
    for (const QPoint& p : moves) {
        Post(target, QEvent::MouseMove, p, Qt::NoButton, button, modifiers);
        last = p;
    }
    if (release) Post(target, QEvent::MouseButtonRelease, last, button, Qt::NoButton, modifiers);
    const QPoint global = target->mapToGlobal(at);
    ::SetCursorPos(global.x(), global.y());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), button, button, modifiers);
    QApplication::sendEvent(target, &press);
    // The handler has seen the cursor at the press point; afterwards it rests where the last move
    // ended.
    if (!moves.empty() || release) {
        const QPoint end = target->mapToGlobal(last);
        ::SetCursorPos(end.x(), end.y());
    }
}

void Key(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Sent, not posted: both events are fully handled on return, so a test can check the result at
    // once.
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void PostKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers));
}

}  // namespace KyUITest
