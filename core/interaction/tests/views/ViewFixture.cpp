#include "ViewFixture.h"

#include <GL/glew.h>

#undef __GLEW_H__
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#define __GLEW_H__

#include "RenderTestSupport.h"
#include "kyinteraction/KywDocument.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kymodel/KymModel.h"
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

CWinApp& TheApp() { return theApp; }

ViewFixture::ViewFixture(Kind kind, bool openView)
{
    KyTest::QtApp();
    KyRegisterMenuResource(nullptr, IDR_INTERACTIONTEST,
                           {{MF_POPUP, 0, L"&File", {{MF_STRING, ID_FILE_NEW, L"&New"}}}});
    CRuntimeClass* child = kind == PLAIN                  ? RUNTIME_CLASS(PlainChild)
                           : kind == KY_FRAMES            ? RUNTIME_CLASS(ClosableChild)
                                                          : RUNTIME_CLASS(Ky::KywMDIChildWnd);
    docTemplate = new CMultiDocTemplate(IDR_INTERACTIONTEST, RUNTIME_CLASS(Ky::KywDocument), child,
                                        RUNTIME_CLASS(TestView));
    theApp.AddDocTemplate(docTemplate);
    frame = kind == PLAIN ? new CMDIFrameWnd : new Ky::KywMDIFrameWnd;
    frame->LoadFrame(IDR_INTERACTIONTEST);
    theApp.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 700, 600);
    frame->ShowWindow(SW_SHOW);
    if (openView) view = Open();
}

ViewFixture::~ViewFixture()
{
    theApp.CloseAllDocuments(TRUE);
    if (frame && theApp.m_pMainWnd == frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    delete theApp.m_pDocManager;
    theApp.m_pDocManager = nullptr;
}

TestView* ViewFixture::Open(CDocument** document)
{
    CDocument* d = docTemplate->OpenDocumentFile(nullptr);
    if (!d) return nullptr;
    if (document) *document = d;
    static_cast<Ky::KywDocument*>(d)->SetKymModel(Ky::KymModel::CreateModel());
    POSITION pos = d->GetFirstViewPosition();
    auto* v = dynamic_cast<TestView*>(d->GetNextView(pos));
    if (!v) return nullptr;
    CFrameWnd* childFrame = v->GetParentFrame();
    CRect outer, client;
    childFrame->GetWindowRect(&outer);
    v->GetClientRect(&client);
    childFrame->SetWindowPos(nullptr, 0, 0, outer.Width() + 400 - client.Width(),
                             outer.Height() + 300 - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Pump(60);
    return v;
}

bool ViewFixture::Exposed(Ky::KyvView* v) const
{
    if (!v) v = view;
    QElapsedTimer timer;
    timer.start();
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
    v->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(60);
    QWindow* hosted = v->KyHostedWindow();
    if (!hosted) return {};
    return QGuiApplication::primaryScreen()->grabWindow(hosted->winId()).toImage();
}

}  // namespace KyInteractionTest
