#pragma once
// An MDI frame with document windows showing 3D views, for the interaction tests under an X server; the frame
// and child classes are the framework's own or plain MFC ones.
#include <afxwin.h>

#include <atlimage.h>

#include <QImage>

#include "RenderTestSupport.h"
#include "kyinteraction/KywMDIChildWnd.h"
#include "kyinteraction/KywMDIFrameWnd.h"
#include "kyrender/KyvView.h"
#include "kytest/MdiViewFrame.h"

namespace KyInteractionTest {

constexpr UINT IDR_INTERACTIONTEST = 129;

inline Ky::KywMDIFrameWnd* Frame()
{
    return Ky::KywMDIFrameWnd::GetMainFrame();
}

class TestView : public Ky::KyvView {
    DECLARE_DYNCREATE(TestView)
};

// A child frame that switches closing on, as the program's does.
class ClosableChild : public Ky::KywMDIChildWnd {
    DECLARE_DYNCREATE(ClosableChild)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        EnableCloseButton(true);
        return KywMDIChildWnd::PreCreateWindow(cs);
    }
};

CWinApp& TheApp();
using KyRenderTest::Pump;

class ViewFixture : public KyTest::MdiViewFrame {
public:
    enum Kind { PLAIN, KY_FRAMES, KY_FRAMES_CLOSE_NEVER_ENABLED };
    TestView* view = nullptr;

    explicit ViewFixture(Kind kind = PLAIN, bool openView = true);

    TestView* Open(CDocument** document = nullptr);
    bool Exposed(Ky::KyvView* v = nullptr) const;
    // The cursor over a point of the view's client area.
    void Cursor(int x, int y) const;
    QImage Grab(Ky::KyvView* v = nullptr) const;
    void Send(UINT message, int x, int y, WPARAM flags = 0) const
    {
        view->SendMessage(message, flags, MAKELPARAM(x, y));
    }
};

}  // namespace KyInteractionTest
