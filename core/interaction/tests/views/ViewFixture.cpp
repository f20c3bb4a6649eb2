/*
 * Opens an MDI main frame with views for the interaction tests, and waits for, points at and
 * captures those views. The chosen kind decides the main frame and child frame classes together.
 * Exposed, Cursor and Grab let the event loop run, so timers and posted messages can fire inside
 * them; a view should be exposed before it is grabbed.
 */
#include "ViewFixture.h"

#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "RenderTestSupport.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kymodel/KymModel.h"
#include "kyrender/KywDocument.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"

namespace KyInteractionTest {

namespace {

const kywin32::StringResource kStrings[] = {{IDR_INTERACTIONTEST, L"InteractionTest", L"InteractionTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CInteractionTestApp : public CWinApp {
public:
    CInteractionTestApp() : CWinApp(L"InteractionTest") {}
};
CInteractionTestApp theApp;

class PlainChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(PlainChild)
};
IMPLEMENT_DYNCREATE(PlainChild, CMDIChildWnd)

}  // namespace

IMPLEMENT_DYNCREATE(TestView, Ky::KyvView)
IMPLEMENT_DYNCREATE(ClosableChild, Ky::KywMDIChildWnd)

CWinApp& TheApp()
{
    return theApp;
}

namespace {

// Kinds other than PLAIN and KY_FRAMES get the framework's own child frame.
CRuntimeClass* ChildClass(ViewFixture::Kind kind)
{
    return kind == ViewFixture::PLAIN       ? RUNTIME_CLASS(PlainChild)
           : kind == ViewFixture::KY_FRAMES ? RUNTIME_CLASS(ClosableChild)
                                            : RUNTIME_CLASS(Ky::KywMDIChildWnd);
}

}  // namespace

ViewFixture::ViewFixture(Kind kind, bool openView)
    : MdiViewFrame(IDR_INTERACTIONTEST, ChildClass(kind), RUNTIME_CLASS(TestView), CRect(0, 0, 700, 600),
                   kind == PLAIN ? new CMDIFrameWnd : new Ky::KywMDIFrameWnd)
{
    if (openView) view = Open();
}

// A view of a new model at 400 x 300.
TestView* ViewFixture::Open(CDocument** document)
{
    TestView* v = OpenView<TestView>(Ky::KymModel::CreateModel(), document);
    if (v) KyRenderTest::SizeViewClient(v, 400, 300, 0);
    return v;
}

bool ViewFixture::Exposed(Ky::KyvView* v) const
{
    if (!v) v = view;
    QElapsedTimer timer;
    timer.start();
    // Exposure arrives as an event, so the loop pumps in steps of 20 ms and gives up after 3
    // seconds.
    while (timer.elapsed() < 3000) {
        Pump(20);
        QWindow* hosted = v->KyHostedWindow();
        if (hosted && hosted->isExposed()) return true;
    }
    return false;
}

void ViewFixture::Cursor(int x, int y) const
{
    CPoint p(x, y);
    view->ClientToScreen(&p);
    KyRenderTest::HoldXPointer();
    SetCursorPos(p.x, p.y);
    Pump(20);
}

QImage ViewFixture::Grab(Ky::KyvView* v) const
{
    if (!v) v = view;
    // Repaints at once; the pump that follows gives the window system time to show the frame,
    // because the image is read from the screen.
    v->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(60);
    QWindow* hosted = v->KyHostedWindow();
    if (!hosted) return {};
    return QGuiApplication::primaryScreen()->grabWindow(hosted->winId()).toImage();
}

}  // namespace KyInteractionTest
