/*
 * Checks that nothing queued for a window, neither a Qt event nor a posted message, reaches it
 * once it has been destroyed. The probe classes append what their WindowProc receives to one
 * shared log. For each way of ending, the test builds a parent, a child and a tree, settles them,
 * fills both queues, and ends the windows. It then deletes the child objects, pumps, and expects
 * the log not to have grown.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "TestApp.h"
#include "afxwin/TreeCtrl.h"

namespace {

// Every message any probe receives, whoever it is; a destroyed probe must add nothing.
std::vector<UINT>& Received()
{
    // The log lives outside the probes, so it can be read after they are gone. It is not cleared
    // between cases, which is why the test compares sizes and not contents.
    static std::vector<UINT> log;
    return log;
}

// Logs before handing on to CWnd, so a message counts whatever the base class then does with it.
class CLifetimeProbe : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Received().push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CLifetimeTree : public CTreeCtrl {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Received().push_back(message);
        return CTreeCtrl::WindowProc(message, wParam, lParam);
    }
};

// The ways differ in what goes first: the child window, the C++ objects, the parent window, or the
// Qt widget beneath the parent.
enum class End { DestroyWindow, Destructor, ParentDestroyed, ParentWidgetDeleted };

struct LifetimeCase {
    const char* name;
    End end;
};

class WindowLifetimeTest : public WindowTest, public ::testing::WithParamInterface<LifetimeCase> {};

// Mouse, key, resize and paint events for `target`, posted: Qt delivers them later, from the queue.
void QueueInput(QWidget* target)
{
    const QPointF p(20, 20);
    const QPointF g = target->mapToGlobal(p);
    // postEvent takes ownership, so each event must come from new; Qt deletes it after delivery or
    // when its receiver dies.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, p, g, Qt::NoButton, Qt::NoButton, {}));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, {}));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(target, new QResizeEvent(QSize(90, 70), target->size()));
    QCoreApplication::postEvent(target, new QPaintEvent(QRect(0, 0, 50, 50)));
    QCoreApplication::postEvent(target, new QEvent(QEvent::UpdateRequest));
}

void PumpEverything()
{
    // Handling one event may post another, hence several rounds. Deferred deletions are sent by
    // hand because processEvents leaves them queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

TEST_P(WindowLifetimeTest, NoQueuedEventOrMessageReachesADestroyedWindow)
{
    auto parent = std::make_unique<CWnd>();
    ASSERT_TRUE(parent->CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_OVERLAPPED | WS_VISIBLE,
                                 CRect(10, 10, 310, 260), nullptr, 0));
    auto wnd = std::make_unique<CLifetimeProbe>();
    ASSERT_TRUE(wnd->Create(nullptr, L"window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), parent.get(), 1));
    auto tree = std::make_unique<CLifetimeTree>();
    ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 150, 150), wnd.get(), 2));
    tree->InsertItem(L"child", tree->InsertItem(L"top"));
    // Delivers what creation left behind, so that the queues then hold the test's own input.
    PumpEverything();
    // The tree's viewport is a widget of the view that the window did not make itself.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(tree->KyWidget())->viewport();
    for (QWidget* target : {wnd->KyWidget(), tree->KyWidget(), viewport}) QueueInput(target);
    // The list type is spelled out because the two pointers differ in type and none could be
    // deduced.
    for (CWnd* target : std::initializer_list<CWnd*>{wnd.get(), tree.get()}) {
        target->PostMessage(WM_APP + 1, 0, 0);
        target->PostMessage(WM_KEYDOWN, 'A', 0);
        target->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        target->PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(5, 5));
    }
    // Copied now, since the objects that hold the handles are deleted before the check.
    const HWND handles[] = {wnd->m_hWnd, tree->m_hWnd};

    switch (GetParam().end) {
        case End::DestroyWindow:
            EXPECT_TRUE(wnd->DestroyWindow());
            break;
        case End::Destructor:
            break;  // the objects go below, with their windows
        case End::ParentDestroyed:
            EXPECT_TRUE(parent->DestroyWindow());
            break;
        case End::ParentWidgetDeleted:
            // Goes behind the CWnd's back: the parent object survives, but its m_hWnd must have
            // become null.
            delete parent->KyWidget();
            break;
    }
    // The window objects go as well; a stray event would touch freed memory.
    tree.reset();
    // The tree goes before its parent window; in the Destructor case these two resets are what
    // destroys the windows.
    wnd.reset();
    for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
    // Taken after the destruction, as the messages sent during it are legitimate.
    const std::size_t before = Received().size();
    PumpEverything();
    EXPECT_EQ(Received().size(), before) << "message " << Received().back() << " reached a destroyed window";
    // The parent lives on unless it went too.
    EXPECT_EQ(parent->m_hWnd != nullptr, GetParam().end == End::DestroyWindow || GetParam().end == End::Destructor);
    if (parent->m_hWnd) {
        EXPECT_TRUE(parent->DestroyWindow());
    }
    parent.reset();
    PumpEverything();
}

// The last argument turns the case's name into the test's suffix, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Ends, WindowLifetimeTest,
                         ::testing::Values(LifetimeCase{"DestroyWindow", End::DestroyWindow},
                                           LifetimeCase{"Destructor", End::Destructor},
                                           LifetimeCase{"ParentDestroyed", End::ParentDestroyed},
                                           LifetimeCase{"ParentWidgetDeleted", End::ParentWidgetDeleted}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
