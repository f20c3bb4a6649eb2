// The program's view: drags measured from their start, Shift steps of rotations, the Ctrl zoom and the part menu
// of a right click.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <KyaMeshPrimitive.h>
#include <afxwin.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <cmath>

#include "AppChild.h"
#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/CTarvikView.h"

using namespace AppTest;

namespace {

CTarvikView* TheView()
{
    return dynamic_cast<CTarvikView*>(GetActiveKyvView());
}

ON_Xform Inverse(ON_Xform m)
{
    m.Invert();
    return m;
}

void ExpectNear(const ON_Xform& a, const ON_Xform& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m_xform[i][j], b.m_xform[i][j], 1e-9) << i << "," << j;
}

// A model of one part (a box about the origin) under the root, shown by the document.
boost::intrusive_ptr<Ky::KymInstance> ShowBox(CTarvikDoc& doc, bool part)
{
    auto model = Ky::KymModel::CreateModel();
    boost::intrusive_ptr<Ky::KymInstance> instance;
    if (part)
        instance = model->Create<BOMInstance>();
    else
        instance = model->Create<Ky::KymInstance>();
    instance->SetName(L"Box");
    // Placed, as the model builder places every instance (the pick path holds placed instances).
    instance->SetTransform(ON_Xform(1.0));
    auto body = model->Create<Ky::KymBody>();
    instance->SetChildBody(body);
    model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto mesh = model->Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
    mesh->SetPrimitive(primitive);
    body->AddShape(mesh);
    doc.SetKymModel(model);
    return instance;
}

void RightClick(CTarvikView* view, CPoint at)
{
    view->OnRButtonDown(MK_RBUTTON, at);
    view->OnRButtonUp(0, at);
    Pump(150);
}

}  // namespace

APP_X_TEST(View, ShiftStepsCameraExactAtTheStartAndCtrlZoom)
{
    ASSERT_TRUE(StartApp({}));
    CTarvikView* view = TheView();
    ASSERT_NE(view, nullptr);
    CRect viewport, client;
    ASSERT_TRUE(view->OnCalcViewport(viewport, nullptr));
    view->GetClientRect(&client);
    ASSERT_GT(viewport.Width(), 300);
    ASSERT_GT(client.Height(), 300);
    const CPoint centre = client.CenterPoint();
    EXPECT_EQ(App().GetSettings().m_dViewRotateStep, 15.0);

    // A drag worth the given angle turns by the multiple of 15 degrees that the truncated quotient gives.
    const struct {
        double drag, turn;
    } steps[] = {{22, 15}, {23, 30}, {-22, 0}, {-23, -15}, {7, 0}, {8, 15}};
    KySetKeyState(VK_SHIFT, TRUE);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.drag);
        const ON_Xform start = view->GetModelViewMatrix();
        const int dx =
            static_cast<int>(std::lround(s.drag * ON_PI / 180.0 * viewport.Width() / view->GetRotationSpeed()));
        view->OnRButtonDown(MK_RBUTTON, centre);
        view->OnMouseMove(MK_RBUTTON, CPoint(centre.x + dx / 2, centre.y));
        view->OnMouseMove(MK_RBUTTON, CPoint(centre.x + dx, centre.y));
        EXPECT_EQ(view->GetViewTrackMode(), Ky::TRACK_ROTATE);
        const ON_Xform inverse = Inverse(start);
        ON_Xform turn;
        turn.Rotation(s.turn * ON_PI / 180.0, inverse * ON_3dVector(0, 1, 0),
                      inverse * ON_3dPoint(0, 0, view->GetScreenZ()));
        ExpectNear(view->GetModelViewMatrix(), start * turn);
        // Back where it began: exactly the camera of the start.
        view->OnMouseMove(MK_RBUTTON, centre);
        EXPECT_TRUE(view->GetModelViewMatrix() == start);
        view->OnMouseMove(MK_RBUTTON, CPoint(centre.x + dx, centre.y));
        view->OnRButtonUp(0, CPoint(centre.x + dx, centre.y));
    }
    KySetKeyState(VK_SHIFT, FALSE);

    // Ctrl: the full height upwards zooms by ten from the drag's start, back down gives the starting zoom.
    KySetKeyState(VK_CONTROL, TRUE);
    const double zoom = view->GetScale();
    const CPoint bottom(centre.x, client.bottom);
    view->OnRButtonDown(MK_RBUTTON, bottom);
    const int half = client.Height() / 2;
    view->OnMouseMove(MK_RBUTTON, CPoint(centre.x, client.bottom - half));
    EXPECT_EQ(view->GetViewTrackMode(), Ky::TRACK_ZOOM);
    EXPECT_NEAR(view->GetScale(), zoom * std::pow(10.0, static_cast<double>(half) / client.Height()), 1e-9 * zoom);
    view->OnMouseMove(MK_RBUTTON, CPoint(centre.x, client.top));
    EXPECT_NEAR(view->GetScale(), zoom * 10.0, 1e-9 * zoom);
    view->OnMouseMove(MK_RBUTTON, bottom);
    EXPECT_EQ(view->GetScale(), zoom);
    view->OnRButtonUp(0, bottom);
    KySetKeyState(VK_CONTROL, FALSE);
    StopApp();
}

APP_X_TEST(View, PartMenuOnlyForAnUnchangedCameraAndOnePickedPart)
{
    ASSERT_TRUE(StartApp({}));
    CTarvikView* view = TheView();
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CTarvikDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    const auto part = ShowBox(*doc, true);
    ASSERT_TRUE(view->Fit(false, 0.5, boost::none));
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(200);
    CRect client;
    view->GetClientRect(&client);
    const CPoint centre = client.CenterPoint();
    PopupWatcher popups;

    RightClick(view, centre);
    ASSERT_EQ(popups.opened.size(), 1u);
    ASSERT_FALSE(popups.opened[0].empty());
    EXPECT_EQ(popups.opened[0].front(), L"プロパティ(&P)");
    EXPECT_EQ(view->GetContextInstance(), part);

    // Empty space: no menu, and the old part is let go.
    RightClick(view, CPoint(client.left + 3, client.top + 3));
    EXPECT_EQ(popups.opened.size(), 1u);
    EXPECT_FALSE(view->GetContextInstance());

    // A drag that turned the camera: no menu.
    view->OnRButtonDown(MK_RBUTTON, centre);
    view->OnMouseMove(MK_RBUTTON, CPoint(centre.x + 30, centre.y));
    view->OnRButtonUp(0, CPoint(centre.x + 30, centre.y));
    Pump(150);
    EXPECT_EQ(popups.opened.size(), 1u);
    // One that came back to its start left the camera as it was: the menu opens.
    view->OnRButtonDown(MK_RBUTTON, centre);
    view->OnMouseMove(MK_RBUTTON, CPoint(centre.x + 30, centre.y));
    view->OnMouseMove(MK_RBUTTON, centre);
    view->OnRButtonUp(0, centre);
    Pump(150);
    EXPECT_EQ(popups.opened.size(), 2u);

    // A framework instance is no part.
    ShowBox(*doc, false);
    view->Fit(false, 0.5, boost::none);
    Pump(100);
    RightClick(view, centre);
    EXPECT_EQ(popups.opened.size(), 2u);
    EXPECT_FALSE(view->GetContextInstance());
    StopApp();
}
