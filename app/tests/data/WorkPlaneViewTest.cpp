// A work plane taken from a 3D view and put back: camera, client size and the main window's size.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "RenderTestSupport.h"
#include "kyfoundation/XformBuilders.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"
#include "merovant/PlaceData.h"

namespace {

// LoadFrame and the document template find their string and menu through this id, so the string
// table here and the menu and template in SetUp have to share it.
constexpr UINT IDR_WORKPLANETEST = 131;
const kywin32::StringResource kStrings[] = {{IDR_WORKPLANETEST, L"WorkPlaneTest", L"WorkPlaneTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CWorkPlaneTestApp : public CWinApp {
public:
    CWorkPlaneTestApp() : CWinApp(L"WorkPlaneTest") {}
};
CWorkPlaneTestApp theApp;

// The document template creates the child frame and the view from their runtime classes, so both
// need the dynamic creation macros although they add nothing to their bases.
class PlaneChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(PlaneChild)
};
IMPLEMENT_DYNCREATE(PlaneChild, CMDIChildWnd)

class PlaneView : public Ky::KyvView {
    DECLARE_DYNCREATE(PlaneView)
};
IMPLEMENT_DYNCREATE(PlaneView, Ky::KyvView)

class WorkPlaneView : public KyTest::QtTest {
protected:
    void SetUp() override
    {
        KyTest::QtTest::SetUp();
        KyRegisterMenuResource(nullptr, IDR_WORKPLANETEST,
                               {{MF_POPUP, 0, L"&File", {{MF_STRING, ID_FILE_NEW, L"&New"}}}});
        m_template = new CMultiDocTemplate(IDR_WORKPLANETEST, RUNTIME_CLASS(Ky::KywDocument), RUNTIME_CLASS(PlaneChild),
                                           RUNTIME_CLASS(PlaneView));
        theApp.AddDocTemplate(m_template);
        m_frame = new CMDIFrameWnd;
        ASSERT_TRUE(m_frame->LoadFrame(IDR_WORKPLANETEST));
        theApp.m_pMainWnd = m_frame;
        m_frame->MoveWindow(0, 0, 900, 700);
        m_frame->ShowWindow(SW_SHOW);
        CDocument* doc = m_template->OpenDocumentFile(nullptr);
        ASSERT_TRUE(doc);
        static_cast<Ky::KywDocument*>(doc)->SetKymModel(Ky::KymModel::CreateModel());
        POSITION pos = doc->GetFirstViewPosition();
        m_view = dynamic_cast<PlaneView*>(doc->GetNextView(pos));
        ASSERT_TRUE(m_view);
        m_view->SetAnimateTime(0);
        CFrameWnd* child = m_view->GetParentFrame();
        CRect outer, client;
        child->GetWindowRect(&outer);
        m_view->GetClientRect(&client);
        // Gives the view a 400 x 300 client area by adding the missing difference to the child
        // frame's outer size. With an outer size of 500 x 400 and a client of 480 x 350 this asks
        // for 420 x 350, which leaves the borders of 20 and 50 as they were.
        child->SetWindowPos(nullptr, 0, 0, outer.Width() + 400 - client.Width(), outer.Height() + 300 - client.Height(),
                            SWP_NOMOVE | SWP_NOZORDER);
        KyRenderTest::Pump(60);
    }
    // Documents close while their frame still exists. The frame deletes itself when its window is
    // destroyed, so there is no delete for it. Deleting the document manager also frees the
    // template, and the null pointer makes the next AddDocTemplate create a new manager.
    void TearDown() override
    {
        theApp.CloseAllDocuments(TRUE);
        if (m_frame && IsWindow(m_frame->m_hWnd)) m_frame->DestroyWindow();
        theApp.m_pMainWnd = nullptr;
        delete theApp.m_pDocManager;
        theApp.m_pDocManager = nullptr;
    }
    CSize MainSize() const
    {
        CRect rect;
        m_frame->GetWindowRect(&rect);
        return rect.Size();
    }

    CMultiDocTemplate* m_template = nullptr;
    CMDIFrameWnd* m_frame = nullptr;
    PlaneView* m_view = nullptr;
};

TEST_F(WorkPlaneView, CaptureThenApplyRestoresTheCamera)
{
    // A rotation combined with three different offsets, so that a transposed or reordered matrix
    // fails the element by element comparison.
    const ON_Xform turned = Ky::TranslateMatrix(1, 2, -30) * Ky::RotateRadMatrix(ON_3dVector(0, 0, 1), 0.5);
    m_view->SetModelViewMatrix(turned);
    m_view->SetScale(0.25);
    m_view->SetViewAngle(20);
    CRect client;
    m_view->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 400);
    ASSERT_EQ(client.Height(), 300);

    C3DPlaceData_WorkPlane plane;
    plane.CaptureFromView(*m_view);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(plane.m_matrix[r][c], turned.m_xform[r][c]);
    EXPECT_EQ(plane.m_dScale, 0.25);
    EXPECT_EQ(plane.m_dViewAngle, 20);
    EXPECT_EQ(plane.m_nWidth, 400);
    EXPECT_EQ(plane.m_nHeight, 300);

    // Through its text form and back, then onto a view looking elsewhere.
    FieldList fields;
    SplitFields(plane.ToText(), L',', fields);
    C3DPlaceData_WorkPlane read;
    ASSERT_TRUE(read.Parse(fields));
    m_view->SetModelViewMatrix(ON_Xform(1.0));
    m_view->SetScale(1);
    const CSize before = MainSize();
    read.ApplyToView(*m_view);
    KyRenderTest::Pump(30);
    EXPECT_EQ(MainSize(), before) << "same client size: the window stays";
    EXPECT_EQ(m_view->GetScale(), 0.25);
    EXPECT_EQ(m_view->GetViewAngle(), 20);
    // Compared within 1e-5, where the check after the capture was exact, because these values have
    // been through the text form.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m_view->GetModelViewMatrix().m_xform[r][c], turned.m_xform[r][c], 1e-5);
}

// Starting from 400 x 300, a plane of 450 x 300 or 400 x 280 leaves the main window alone because
// one dimension still matches. A plane 40 wider and 30 higher makes the window grow by 40 x 30.
TEST_F(WorkPlaneView, TheMainWindowFollowsOnlyASizeThatDiffersBothWays)
{
    struct Case {
        int dw, dh;
        CSize growth;
    };
    // What the platform adds when a window is given its own outer size (frame margins offscreen, none on X).
    const CSize start = MainSize();
    m_frame->SetWindowPos(nullptr, 0, 0, start.cx, start.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    KyRenderTest::Pump(30);
    // Measured once and added just to the cases that resize. If the platform adds 4 x 4, a growth
    // of 40 x 30 is expected to show as 44 x 34.
    const CSize drift = MainSize() - start;
    const Case cases[] = {{50, 0, {0, 0}}, {0, -20, {0, 0}}, {40, 30, {40, 30}}, {-60, -10, {-60, -10}}};
    for (const Case& c : cases) {
        C3DPlaceData_WorkPlane plane;
        // Captured again in each round, since an earlier case may have resized the view and dw and
        // dh are relative to its present size.
        plane.CaptureFromView(*m_view);
        plane.m_nWidth += c.dw;
        plane.m_nHeight += c.dh;
        // Gives 52, 2, 42 and -58, so a scale left over from the round before cannot pass for the
        // new one.
        plane.m_dScale = 2.0 + c.dw;
        const CSize before = MainSize();
        plane.ApplyToView(*m_view);
        KyRenderTest::Pump(30);
        const CSize expected = c.growth == CSize(0, 0) ? before : before + c.growth + drift;
        EXPECT_EQ(MainSize(), expected) << c.dw << "," << c.dh;
        EXPECT_EQ(m_view->GetScale(), 2.0 + c.dw) << "the camera changes in every case";
    }
}

}  // namespace
