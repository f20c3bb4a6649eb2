// The 3D view in an MDI frame under an X server (Xvfb in the test run): each case runs in a child process on Qt's
// xcb platform, and what the window shows is grabbed from the X server (saved as PNG beside the test binary).
#include <GL/glew.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <atlimage.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "../RenderTestSupport.h"
#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyfoundation/XformBuilders.h"
#include "kyhlr/HLRCalcSilhouette.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymTexture.h"
#include "kyrender/CoreModule.h"
#include "kyrender/KycTool.h"
#include "kyrender/KyvAllViewLocker.h"
#include "kyrender/KyvLockImageFBO.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvTextureManager.h"
#include "kyrender/KyvView.h"
#include "kyrender/KyvViewOperation.h"
#include "kyrender/KyvWidgetHandler.h"
#include "kyrender/KyvWidgetHolder.h"
#include "kyrender/KywDocument.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/MdiViewFrame.h"
#include "kytest/QtTest.h"
#include "kywin32/StringTable.h"
#include "kywin32/TimingOverride.h"

namespace {

using namespace KyRenderTest;
using Ky::KyvView;

// The id that ViewFixture hands to MdiViewFrame and under which the string below is registered;
// the two must stay equal, or the frame would look up an id that has no string.
constexpr UINT IDR_VIEWTEST = 129;
const kywin32::StringResource kStrings[] = {{IDR_VIEWTEST, L"ViewTest", L"ViewTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

// Needs no behaviour of its own: MFC expects one CWinApp object in the process. It lives at
// namespace scope, so it is constructed before main. ScreenLockImagesAndTheAllViewLocker also
// points its m_pMainWnd at another window for a moment.
class CViewTestApp : public CWinApp {
public:
    CViewTestApp() : CWinApp(L"ViewTest") {}
};
CViewTestApp theApp;

// The model every test view shows.
boost::intrusive_ptr<Ky::KymModel>& TheModel()
{
    // Empty until ViewFixture's constructor puts a new model in, and emptied again by its
    // destructor, so one fixture's geometry does not reach the next. AddUnitBox dereferences the
    // pointer unchecked and therefore needs a live fixture.
    static boost::intrusive_ptr<Ky::KymModel> model;
    return model;
}

// Takes 3 ms for each image, so that a 1 ms budget is spent by the first.
class SlowTextures : public Ky::KyvTextureManager {
public:
    // Adds the delay and leaves the loading to the base class, so the textures that do arrive are
    // real ones and their colours can be checked on the screen.
    std::shared_ptr<const ATL::CImage> LoadImageW(const Ky::KymTexture* texture) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return KyvTextureManager::LoadImageW(texture);
    }
};

// The drawer of each TestView, handed out by OnCreateModelDrawer. Its draw counter is how the
// cases tell a frame that really drew the model from one copied out of the frame buffer cache: a
// cached frame leaves draws as it was.
class CountingDrawer : public Ky::KyvModelDrawer {
public:
    int draws = 0;
    // Makes Draw throw instead of drawing. It has an effect only in a frame that reaches the
    // drawer, so a case that sets it must also change something in the cache key.
    bool fail = false;
    // The textures skipped by each frame, in order.
    std::vector<std::uint32_t> skipped;
    void Draw(boost::intrusive_ptr<Ky::KymModel> model, Ky::KyvRenderingContext* rc,
              Ky::KyvPickOperation* pick) override
    {
        // Counted before the throw, so a failed frame adds one to draws but leaves no entry in
        // skipped.
        ++draws;
        if (fail) throw std::runtime_error("drawer broke");
        KyvModelDrawer::Draw(model, rc, pick);
        // Read after the base class has drawn, when the textures of this frame have been loaded or
        // passed over. One entry is added for each frame that was drawn to its end.
        skipped.push_back(GetTextureManager()->GetSkippedCount());
    }
    Ky::KyvTextureManager* OnCreateTextureManager() override { return new SlowTextures; }
    // Ten pixels in the model, as the last frame measured them.
    double tenPixels = -1;
    // The length is measured inside the hook, while the frame's projection is in use, and kept for
    // the test to read afterwards. A frame served from the cache does not refresh it, so a reader
    // has to force a drawn frame first.
    void OnPostDraw(boost::intrusive_ptr<Ky::KymModel> model) override
    {
        KyvModelDrawer::OnPostDraw(model);
        tenPixels = ScreenLengthToWorld(10);
    }
};

// MFC creates this frame and TestView from the RUNTIME_CLASS given to ViewFixture's base, which
// requires the DYNCREATE macros and a constructor without arguments. Settings such as forcedMode
// are therefore made on the finished object.
class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)

class TestView : public KyvView {
    DECLARE_DYNCREATE(TestView)
public:
    Ky::KyvModelDrawer* OnCreateModelDrawer() override { return new CountingDrawer; }
    // The unchecked cast holds because OnCreateModelDrawer returns a CountingDrawer. It also holds
    // for a view that shares another TestView's GL resources, since that one's drawer is a
    // CountingDrawer too.
    CountingDrawer& Drawer() const { return *static_cast<CountingDrawer*>(GetModelDrawer()); }
    int Draws() const { return Drawer().draws; }
    int cameraHooks = 0;
    void OnCameraChanged(const ON_Xform*, const double*, const double*) override { ++cameraHooks; }
    // A derived view's own track mode (the default never chooses 8, 9 or 10); -1 keeps the default.
    int forcedMode = -1;
    // With forcedMode set, the cursor position and the modifier keys no longer matter: the number
    // is written straight into m_eTrackMode. The cast checks nothing, so forcedMode must be -1 or
    // a value of ETrackMode.
    void OnChangeTrackMode(const CPoint& point) override
    {
        if (forcedMode < 0)
            KyvView::OnChangeTrackMode(point);
        else
            m_eTrackMode = static_cast<Ky::ETrackMode>(forcedMode);
    }
    // Counts finished OnDraw calls, whether the model came from the drawer or from the cache.
    // Draws() counts only the former, so the two numbers drift apart as soon as a frame is served
    // from the cache.
    int frames = 0;
    void OnDraw(CDC* pDC) override
    {
        KyvView::OnDraw(pDC);
        ++frames;
    }
};
IMPLEMENT_DYNCREATE(TestView, KyvView)

// A tool drawing a black diagonal over everything.
class LineTool : public Ky::KycTool {
public:
    // The counters let a case check that setting the tool begins it, that replacing it ends it,
    // and that a click reached it rather than a widget or the camera.
    int begins = 0, ends = 0, leftDowns = 0;
    void OnBeginTool() override { ++begins; }
    void OnEndTool() override { ++ends; }
    // Counts and accepts in one expression: the first click makes leftDowns 1, and 1 > 0 answers
    // true, so the view is told that the tool has taken the button.
    bool OnLButtonDown(UINT, CPoint) override { return ++leftDowns > 0; }
    void OnDraw(Ky::KyvRenderingContext* rc) override
    {
        // Corner to corner of the viewport, so known pixels lie on the line: at 400 x 300 it
        // passes through (100, 75), because 75 / 300 equals 100 / 400. The box test reads that
        // pixel.
        const CRect& vp = rc->GetViewport();
        rc->DrawScreenLines({{CPoint(vp.left, vp.top), CPoint(vp.right, vp.bottom)}}, {Ky::vector4(0, 0, 0, 1)},
                            nullptr);
    }
};

// Owns the MDI frame for one case and the model its views show. The usual order is to fill the
// model, open a view, wait in Exposed, and then alternate changes with Paint and Grab.
class ViewFixture : public KyTest::MdiViewFrame {
public:
    ViewFixture()
        : MdiViewFrame(IDR_VIEWTEST, RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView), CRect(0, 0, 1100, 900))
    {
        // Done in the constructor, before a case can add geometry or open a view, since both use
        // the pointer.
        TheModel() = Ky::KymModel::CreateModel();
    }
    // The body of a derived destructor runs before the base destructor, so this reference to the
    // model is given up while the MDI frame still exists.
    ~ViewFixture() { TheModel().reset(); }

    // A view of the test's model at 400 x 300.
    TestView* Open(CDocument** doc = nullptr)
    {
        // The document is passed back through doc for the cases that open further frames on it. A
        // null view is returned as it is, without being sized, and the caller's ASSERT_NE reports
        // it.
        auto* view = OpenView<TestView>(TheModel(), doc);
        if (view) Size(view, 400, 300);
        return view;
    }
    // The unit box in such a view, shown on the screen and with a camera that moves at once; null, the failure
    // recorded, when the view does not open or show.
    TestView* OpenShownUnitBox();
    // Sizes the view's client area through its child frame.
    static void Size(KyvView* view, int width, int height) { SizeViewClient(view, width, height, 0); }
    // RDW_UPDATENOW has the paint handled before RedrawWindow returns, so a case may compare draw
    // counts on the next line. The events this leaves behind are then processed for at most 10 ms.
    static void Paint(KyvView* view)
    {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Polls for up to 3 seconds, because the X server maps a window some time after it was asked
    // to. The hosted window is fetched anew in each pass, as it may not exist in the first ones.
    // Returns false when the time runs out.
    static bool Exposed(KyvView* view)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            Pump(20);
            QWindow* hosted = view->KyHostedWindow();
            if (hosted && hosted->isExposed()) return true;
        }
        return false;
    }
    // The X server's copy of the view's GL window, also saved as <name>.png in the working folder.
    static QImage Grab(KyvView* view, const char* name, bool pump = true)
    {
        // Lets pending paints reach the X server before the picture is taken. Pass false for
        // something drawn outside a paint, which the next paint would cover.
        if (pump) Pump(50);
        QWindow* hosted = view->KyHostedWindow();
        // Without a GL window the result is a null image, whose width and height are 0.
        if (!hosted) return {};
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(hosted->winId()).toImage();
        // A null name takes the picture for the calling test alone and leaves no file behind.
        if (name) image.save(QString::fromUtf8(name) + QStringLiteral(".png"));
        return image;
    }
};

// Builds the chain a visible shape needs: the root's child assembly holds an instance, the
// instance refers to a body, the body holds a mesh, and the mesh gets its triangles from a
// primitive. The mesh is returned so that a caller can colour it or pass it to the silhouette
// code. Calling this with a view open changes the model, and so costs that view one new draw.
boost::intrusive_ptr<Ky::KymMesh> AddBox(Ky::KymModel& model, const ON_BoundingBox& box)
{
    auto body = model.Create<Ky::KymBody>();
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto mesh = model.Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    primitive->SetDataAsBox(box);
    mesh->SetPrimitive(primitive);
    body->AddShape(mesh);
    return mesh;
}

// The 2-unit box about the origin most cases look at, in the test model.
boost::intrusive_ptr<Ky::KymMesh> AddUnitBox()
{
    // The corners are 2 apart on each axis, which makes the diagonal the square root of 12, about
    // 3.46; the zoom limit checked in CameraDragsAndWheelZoom is derived from that number.
    return AddBox(*TheModel(), ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
}

// Fills the model before opening, so the view has something to show from its first frame. The
// animation time goes to 0 only after the window is exposed; without it a change of direction
// would still be moving when a case reads the matrix.
TestView* ViewFixture::OpenShownUnitBox()
{
    AddUnitBox();
    TestView* view = Open();
    if (!view) {
        // ADD_FAILURE records the failure and carries on, which is why the return follows. The
        // ASSERT macros can't be used here, as they return without a value and so need a void
        // function.
        ADD_FAILURE() << "the view did not open";
        return nullptr;
    }
    if (!Exposed(view)) {
        ADD_FAILURE() << "the view was not shown";
        return nullptr;
    }
    view->SetAnimateTime(0);
    return view;
}

int Red(QRgb c)
{
    return qRed(c);
}
int Green(QRgb c)
{
    return qGreen(c);
}
int Blue(QRgb c)
{
    return qBlue(c);
}
// Compares neighbouring channels with a tolerance of 3, enough for rounding in the blend: (229,
// 229, 230) is grey, (229, 225, 229) is not. Red and blue may thus differ by up to 6 when green
// lies between them.
bool Grey(QRgb c)
{
    return std::abs(Red(c) - Green(c)) < 4 && std::abs(Green(c) - Blue(c)) < 4;
}

TEST(ViewChild, FrameCacheDrawsTheModelOnlyWhenItsKeyChanges)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    // The whole case rests on the cache being in use; without it each paint would draw and every
    // comparison below would mean nothing.
    ASSERT_TRUE(KyvView::IsFBOUsed()) << "llvmpipe has GL 3.0 and more";
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Paint(view);
    // Showing the window may have painted already, so the number of draws up to here is not fixed.
    // The checks that follow compare with a count taken just before the step instead of with an
    // absolute number.
    const int first = view->Draws();
    ASSERT_GE(first, 1);
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), first) << "served by the cache";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // One entry for each part of the cache key that is tested. They are applied one after the
    // other to the same view, each on top of the state the earlier ones left, so an entry must
    // really change its value to count.
    const std::vector<Change> changes = {
        {"background",
         [&] {
             auto bg = view->GetBGColor();
             bg[0].x = 0.1f;
             view->SetBGColor(bg);
         }},
        {"drawer status",
         [&] { view->GetModelDrawer()->SetShowFacetEdges(!view->GetModelDrawer()->IsShowFacetEdges()); }},
        {"model-view matrix", [&] { view->SetModelViewMatrix(Ky::TranslateMatrix(0.1, 0, 0)); }},
        {"projection", [&] { view->SetScale(0.8); }},
        {"model change", [&] { AddBox(*TheModel(), ON_BoundingBox(ON_3dPoint(2, 2, 2), ON_3dPoint(3, 3, 3))); }},
        {"window size", [&] { ViewFixture::Size(view, 380, 300); }},
    };
    for (const Change& change : changes) {
        // Taken before the change is applied, so a draw started by the change itself would be
        // counted too. The first paint must then draw exactly once and the second not at all.
        const int before = view->Draws();
        change.apply();
        ViewFixture::Paint(view);
        EXPECT_EQ(view->Draws(), before + 1) << change.what;
        ViewFixture::Paint(view);
        EXPECT_EQ(view->Draws(), before + 1) << change.what << ": cached again";
    }

    // Growing past the power of two replaces the frame buffer; shrinking keeps it.
    ASSERT_TRUE(view->GetFBOCache());
    // The last change left the view at 380 x 300. Both sides are above 256, so the next power of
    // two is 512 for each.
    EXPECT_EQ(view->GetFBOCache()->GetFBO().width, 512);
    EXPECT_EQ(view->GetFBOCache()->GetFBO().height, 512);
    // 600 no longer fits into 512, so the width goes to 1024.
    ViewFixture::Size(view, 600, 300);
    ViewFixture::Paint(view);
    EXPECT_EQ(view->GetFBOCache()->GetFBO().width, 1024);
    // The GL name is kept to show that shrinking reuses the same frame buffer. At 300 x 200 a
    // buffer of 512 x 256 would be enough, yet the width and the name have to stay as they are.
    const unsigned grown = view->GetFBOCache()->GetFBO().frameBuffer;
    ViewFixture::Size(view, 300, 200);
    ViewFixture::Paint(view);
    EXPECT_EQ(view->GetFBOCache()->GetFBO().width, 1024);
    EXPECT_EQ(view->GetFBOCache()->GetFBO().frameBuffer, grown);

    // After drawing into a caller's frame buffer the cache is gone and the next paint draws the model.
    {
        // The scope matters: the image must have been released again before the next paint, which
        // then finds no cache and has to draw the model once.
        Ky::KyvLockImageFBO image(view, 1, CSize(64, 64), view->GetBGColor(), false);
        EXPECT_FALSE(view->GetFBOCache());
    }
    int before = view->Draws();
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), before + 1);

    // Ten requests within one tick give one paint.
    before = view->Draws();
    view->SetBGColor(view->GetBGColor());  // unchanged key: a paint would not draw
    auto bg = view->GetBGColor();
    // A real change of the key, so that the one paint has to go through the drawer and becomes
    // visible in Draws().
    bg[3].y = 0.2f;
    view->SetBGColor(bg);
    for (int i = 0; i < 10; ++i) view->InvalidateEX();
    // The requests above only ask for a paint; it arrives while the messages are pumped here, and
    // the time is long enough for one tick to pass.
    Pump(80);
    EXPECT_EQ(view->Draws(), before + 1);
}

// A flat quad over [cx - 0.9, cx + 0.9] x [-0.9, 0.9] facing +z, textured with one colour.
void AddTexturedQuad(Ky::KymModel& model, double cx, BYTE r, BYTE g, BYTE b)
{
    auto body = model.Create<Ky::KymBody>();
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
    using T = Ky::KyaMeshPrimitive::TriangleIndex;
    // The four corners run counter-clockwise seen from +z, starting at the lower left. The
    // triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2 and keep that
    // winding, which agrees with the normal (0, 0, 1).
    primitive->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(
        std::vector<ON_3dPoint>{{cx - 0.9, -0.9, 0}, {cx + 0.9, -0.9, 0}, {cx + 0.9, 0.9, 0}, {cx - 0.9, 0.9, 0}}));
    primitive->SetVertexIndexArray(std::make_shared<std::vector<T>>(std::vector<T>{{{0, 1, 2}}, {{0, 2, 3}}}));
    primitive->SetNormalArray(std::make_shared<std::vector<ON_3dVector>>(std::vector<ON_3dVector>{{0, 0, 1}}));
    // Two entries for two triangles, both naming the single normal of the flat quad.
    primitive->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>{0, 0}));
    primitive->SetTextureUVArray(
        std::make_shared<std::vector<ON_2dPoint>>(std::vector<ON_2dPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // The texture coordinates are listed in the same order as the corners, so the vertex indices
    // serve for them as well. The array is copied, which leaves the two index arrays independent.
    primitive->SetTextureUVIndexArray(std::make_shared<std::vector<T>>(*primitive->GetVertexIndexArray()));
    auto mesh = model.Create<Ky::KymMesh>();
    mesh->SetPrimitive(primitive);
    auto image = std::make_shared<CImage>();
    // Four texels of one colour: wherever the texture is sampled or filtered, the result is that
    // colour, and only the lighting changes it on the screen.
    image->Create(2, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image->SetPixelRGB(x, y, r, g, b);
    auto texture = model.Create<Ky::KymMemTexture>();
    texture->SetImage(std::move(image));
    mesh->SetTexture(texture);
    body->AddShape(mesh);
}

// With a 1 ms budget and 3 ms an image, the first frame loads one of the two textures and skips the other: it asks
// for one more frame, which is drawn (not the cached frame shown again) and loads the second. A frame that skips
// nothing asks for none.
TEST(ViewChild, ASkippedTextureAsksForOneMoreFrameThatShowsIt)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(KyvView::IsFBOUsed());
    ASSERT_TRUE(ViewFixture::Exposed(view));
    view->SetAnimateTime(0);
    // The budget is given in milliseconds. One load by SlowTextures takes at least 3, so it is
    // used up after the first texture and the second one is passed over in that frame.
    view->GetModelDrawer()->LimitCreateTextureTime(1);
    // Forgets the frames painted while the model was still empty, so that front() below belongs to
    // the first frame with the two quads.
    view->Drawer().skipped.clear();
    // The quads cover x from -1.9 to -0.1 and from 0.1 to 1.9, so they leave a gap of 0.2 and
    // neither hides the other from above.
    AddTexturedQuad(*TheModel(), -1.0, 255, 0, 0);
    AddTexturedQuad(*TheModel(), 1.0, 0, 0, 255);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));
    ViewFixture::Paint(view);
    // No paint is requested here. The second frame has to come from the drawer's own request, and
    // 150 ms leave it time to arrive.
    Pump(150);
    // A reference to the drawer's own list, not a copy. It is read after the pumping, when the
    // frame that followed has added its entry.
    const std::vector<std::uint32_t>& skipped = view->Drawer().skipped;
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(skipped.front(), 1u) << "the budget is spent by the first texture";
    EXPECT_EQ(skipped.back(), 0u) << "the frame asked for loaded the rest";
    const QImage shot = ViewFixture::Grab(view, "view-skipped-texture");
    int red = 0, blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            // Lit textures, darker than their texels; the untextured material is grey.
            if (Red(c) > 60 && Green(c) < 30 && Blue(c) < 30) ++red;
            if (Blue(c) > 60 && Green(c) < 30 && Red(c) < 30) ++blue;
        }
    // Both colours must fill a real area. More than 500 pixels each, out of 400 x 300, can't come
    // from an edge or a line of the tripod.
    EXPECT_GT(red, 500);
    EXPECT_GT(blue, 500);
    // Nothing skipped: no frame follows by itself.
    const int draws = view->Draws();
    Pump(150);
    EXPECT_EQ(view->Draws(), draws);
}

// A length on the screen is a length in the model in a parallel view; a perspective view keeps the pixels.
TEST(ViewChild, ScreenLengthsInTheModelByProjection)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.OpenShownUnitBox();
    ASSERT_NE(view, nullptr);
    for (bool perspective : {false, true}) {
        view->SetPerspectiveMode(perspective, true);
        // A value no measurement gives: if the frame did not reach OnPostDraw, -1 would fail the
        // check for 10 as well as the one for a length above 0.
        view->Drawer().tenPixels = -1;
        view->GetModelDrawer()->SetShowFacetEdges(!view->GetModelDrawer()->IsShowFacetEdges());  // a new frame
        ViewFixture::Paint(view);
        const double length = view->Drawer().tenPixels;
        if (perspective) {
            // Compared without tolerance, because the number handed in has to come back as it was,
            // with no arithmetic done on it.
            EXPECT_EQ(length, 10.0);
        } else {
            // The box of 2 fills a part of the 300-pixel height: ten pixels are well under 2.
            EXPECT_GT(length, 0.0);
            // If the box filled the height, ten pixels would be 10 * 2 / 300, about 0.07. The
            // limit of 1 still holds as long as the box is more than 20 pixels high.
            EXPECT_LT(length, 1.0);
        }
    }
}

// A closed box shell of the sample's size in millimetres with smaller red solids inside, seen whole from the
// default camera and from the iso direction, perspective too: no pixel of the magenta inner solids shows through
// (the tripod draws red, green and blue, the shell its own colour).
TEST(ViewChild, AClosedShellHidesThePartsInsideIt)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    // The shell. The solids inside keep different distances from it: the first 20 on each side,
    // the second 5 at its ends in x, the third just 1 in y and z. The small gaps are the hard
    // ones, since there the depth values of shell and solid lie close together.
    AddBox(*TheModel(), ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(200, 120, 92)));
    const ON_BoundingBox inner[] = {ON_BoundingBox(ON_3dPoint(20, 20, 20), ON_3dPoint(180, 100, 72)),
                                    ON_BoundingBox(ON_3dPoint(5, 50, 40), ON_3dPoint(195, 70, 60)),
                                    ON_BoundingBox(ON_3dPoint(90, 1, 1), ON_3dPoint(110, 119, 91))};
    for (const ON_BoundingBox& box : inner) AddBox(*TheModel(), box)->SetColor(ON_Color(255, 0, 255));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    view->SetAnimateTime(0);
    ASSERT_TRUE(view->Fit(false, 0.1, boost::none));
    // Makes the drawer use the colours given to the meshes. The count below looks for the magenta
    // of the inner solids and would have nothing to find without it.
    view->GetModelDrawer()->SetDrawMeshByShapeColor(true);
    struct Look {
        const char* name;
        int direction;  // -1: the camera as opened and fitted
        bool perspective;
    };
    const Look looks[] = {{"view-shell-default", -1, false},
                          {"view-shell-iso", Ky::VIEW_ISO, false},
                          {"view-shell-iso-perspective", Ky::VIEW_ISO, true}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        view->SetPerspectiveMode(look.perspective, true);
        // The first look keeps the camera as Fit left it, and -1 must not reach
        // ChangeViewDirection, which would refuse it and fail the assertion.
        if (look.direction >= 0) {
            ASSERT_TRUE(view->ChangeViewDirection(static_cast<Ky::EViewDirection>(look.direction)));
        }
        ViewFixture::Paint(view);
        const QImage shot = ViewFixture::Grab(view, look.name);
        int magenta = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb c = shot.pixel(x, y);
                // Asks for red and blue both more than 30 above green, which a lit magenta meets
                // even when it is dark, for instance (90, 0, 90). A red or a blue line of the
                // tripod fails, as one of the two channels is missing in it.
                if (Red(c) > Green(c) + 30 && Blue(c) > Green(c) + 30) ++magenta;
            }
        EXPECT_EQ(magenta, 0);
    }
}

TEST(ViewChild, PolicyZeroDrawsEveryPaint)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    // The policy belongs to the class and not to a view, so it is set before the view opens and
    // put back at the end.
    KyvView::SetFBOUsePolicy(KyvView::FBO_NEVER);
    AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(KyvView::IsFBOUsed());
    ASSERT_TRUE(ViewFixture::Exposed(view));
    for (int i = 0; i < 3; ++i) {
        const int before = view->Draws();
        ViewFixture::Paint(view);
        // At least one more draw, not exactly one: with no cache, a paint the window system asks
        // for in between also goes through the drawer.
        EXPECT_GT(view->Draws(), before) << i;
    }
    EXPECT_FALSE(view->GetFBOCache());
    KyvView::SetFBOUsePolicy(KyvView::FBO_WHEN_GL30);
}

TEST(ViewChild, FailureTextStaysUntilAFrameDrawsTheModel)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    // A good frame first, so that the failure below meets a view that was working.
    ViewFixture::Paint(view);
    view->Drawer().fail = true;
    auto bg = view->GetBGColor();
    // The new background makes the next paint miss the cache. Otherwise the old frame would be
    // shown and the failing drawer would not be called.
    bg[0].x = 0.3f;
    view->SetBGColor(bg);
    ViewFixture::Paint(view);
    // A fixed beginning followed by the what() text of the exception. The exception must not leave
    // the paint, and the frame it interrupted must be closed, or the next BeginDraw would find a
    // drawing still open.
    EXPECT_EQ(view->GetErrorText(), L"failed to draw. drawer broke");
    EXPECT_FALSE(view->GetWindowRenderingContext()->IsDrawing()) << "the failed frame was closed";
    const QImage shot = ViewFixture::Grab(view, "view-failure-text");
    int dark = 0;
    // Looks at the top left 120 x 16 pixels and counts those with a grey value under 60, which are
    // the strokes of the text.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 120; ++x) dark += qGray(shot.pixel(x, y)) < 60;
    EXPECT_GT(dark, 10) << "the text at the top left";
    view->Drawer().fail = false;
    // Nothing in the key has changed since the failed frame, so this paint does not call the
    // drawer again although it would succeed now. The text has to stay, because the model has
    // still not been drawn.
    const int draws = view->Draws();
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), draws) << "served by the cache";
    EXPECT_FALSE(view->GetErrorText().empty()) << "a cached frame does not clear the text";
    // A third background value changes the key once more. This time the drawer succeeds, and that
    // is what clears the text.
    bg[0].x = 0.4f;
    view->SetBGColor(bg);
    ViewFixture::Paint(view);
    EXPECT_TRUE(view->GetErrorText().empty());
}

TEST(ViewChild, BoxFromDirectionSixShowsThreeLitFacesOverTheGradientWithTheTripodAndTheTool)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.OpenShownUnitBox();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_ISO));
    ViewFixture::Paint(view);
    QImage shot = ViewFixture::Grab(view, "view-box-direction6");
    ASSERT_EQ(shot.width(), 400);
    ASSERT_EQ(shot.height(), 300);
    // The gradient: light at the top, dark at the bottom, grey.
    // Corners top-left, top-right, bottom-left, bottom-right: 0.9, 0.7, 0.7, 0.5.
    const QRgb top = shot.pixel(2, 2), bottom = shot.pixel(397, 297);
    EXPECT_TRUE(Grey(top) && Grey(bottom));
    EXPECT_NEAR(Red(top), 0.9 * 255, 4);
    EXPECT_NEAR(Red(bottom), 0.5 * 255, 4);
    // Three faces around the centre, each lit differently and none the background.
    const QRgb upper = shot.pixel(200, 110), left = shot.pixel(175, 175), right = shot.pixel(225, 175);
    EXPECT_NE(upper, left);
    EXPECT_NE(left, right);
    EXPECT_NE(upper, right);
    for (QRgb face : {upper, left, right}) EXPECT_GT(Red(face) + Green(face) + Blue(face), 0);

    // The tripod's X line (red, alpha 0.5) leaves the origin toward the screen's lower left in direction 6.
    auto reddish = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += Red(c) > Green(c) + 40 && Red(c) > Blue(c) + 40;
            }
        return n;
    };
    const int withAxis = reddish(shot);
    EXPECT_GT(withAxis, 5);
    view->SetVisibleXYZAxis(false);
    // The getter answers with a number rather than a bool; 0.0 stands for hidden.
    EXPECT_EQ(view->IsVisibleXYZAxis(), 0.0);
    ViewFixture::Paint(view);
    EXPECT_EQ(reddish(ViewFixture::Grab(view, nullptr)), 0);
    view->SetVisibleXYZAxis(true);
    // In perspective with the world origin behind the camera the tripod is not drawn.
    view->SetPerspectiveMode(true, false);
    const ON_Xform front = view->GetModelViewMatrix();
    // The translation is multiplied from the left, so it acts after the camera, in eye
    // coordinates. There the camera looks along -z, and adding 5 to z brings the world origin
    // behind the eye.
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, 5) * front);
    ViewFixture::Paint(view);
    EXPECT_EQ(reddish(ViewFixture::Grab(view, "view-origin-behind")), 0);
    // Camera and projection go back to what they were, because the checks that follow compare
    // pixels at fixed places of the earlier picture.
    view->SetModelViewMatrix(front);
    view->SetPerspectiveMode(false, false);

    // A symbol-model mesh is drawn over the cached image in every frame: a box right of the model's outline.
    ViewFixture::Paint(view);
    const QImage plain = ViewFixture::Grab(view, nullptr);
    AddBox(*view->GetSymbolModel(), ON_BoundingBox(ON_3dPoint(-1.7, 1.3, -0.2), ON_3dPoint(-1.3, 1.7, 0.2)));
    // Its box widens the depth range, so the projection changes once.
    ViewFixture::Paint(view);
    // Counted after the paint that absorbs the changed depth range. From here on the symbol has to
    // appear without any further draw of the model.
    const int cached = view->Draws();
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), cached) << "then served by the cache";
    const QImage withSymbol = ViewFixture::Grab(view, "view-symbol-model");
    int changed = 0;
    // Compares 80 pixels of row 150, right of the box, with the picture taken before the symbol
    // was added. More than 5 must differ, so the symbol was drawn there.
    for (int x = 320; x < 400; ++x) changed += withSymbol.pixel(x, 150) != plain.pixel(x, 150);
    EXPECT_GT(changed, 5) << "the symbol box over the background";

    // A tool's lines are drawn over the cached image in every frame.
    auto tool = std::make_shared<LineTool>();
    view->SetCurrentTool(tool);
    EXPECT_EQ(tool->begins, 1);
    EXPECT_EQ(tool->GetView(), view);
    // The lines are laid over the cached frame, so the count must not move although the picture
    // changes.
    const int draws = view->Draws();
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), draws) << "the tool does not change the cache key";
    shot = ViewFixture::Grab(view, "view-box-tool");
    // The mask drops the alpha byte and leaves the three colours, which are all 0 for the black
    // line. The pixel (100, 75) lies on the diagonal of a 400 x 300 viewport.
    EXPECT_EQ(shot.pixel(100, 75) & 0xFFFFFF, 0u) << "the diagonal";
    // Setting the tool that is already current is no shortcut: it is ended and begun again, which
    // makes one end and two begins in total.
    view->SetCurrentTool(tool);
    EXPECT_EQ(tool->ends, 1);
    EXPECT_EQ(tool->begins, 2) << "the same tool again ends and begins it";
    view->SetCurrentTool(nullptr);
    EXPECT_EQ(tool->ends, 2);
}

TEST(ViewChild, CameraDirectionsFitAndProjector)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    AddBox(*TheModel(), ON_BoundingBox(ON_3dPoint(-1, -2, -3), ON_3dPoint(1, 2, 3)));
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->SetAnimateTime(0);
    // Screen right and up of each direction: the first two rows of the camera's rotation.
    const double h = std::sqrt(0.5), s = std::sqrt(1.0 / 6.0), t = std::sqrt(2.0 / 3.0);
    // The index of a row is the value of the direction. The first three numbers are the world
    // direction that points right on the screen, the last three the one that points up. The rows 6
    // and 10 are the same, which is the pair compared after the loop.
    const double table[15][6] = {
        {1, 0, 0, 0, 1, 0},    {0, 1, 0, 1, 0, 0},    {0, 1, 0, 0, 0, 1},    {0, 0, 1, 0, 1, 0},  {0, 0, 1, 1, 0, 0},
        {1, 0, 0, 0, 0, 1},    {-h, h, 0, -s, -s, t}, {h, -h, 0, -s, -s, t}, {h, -h, 0, s, s, t}, {-h, -h, 0, s, -s, t},
        {-h, h, 0, -s, -s, t}, {h, h, 0, -s, s, t},   {1, 0, 0, 0, -1, 0},   {0, -1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, 1}};
    for (int d = 0; d < 15; ++d) {
        ASSERT_TRUE(view->ChangeViewDirection(static_cast<Ky::EViewDirection>(d))) << d;
        const ON_Xform& m = view->GetModelViewMatrix();
        // Two rows settle the rotation, because the third axis is the cross product of the first
        // two.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.m_xform[0][k], table[d][k], 1e-9) << d;
            EXPECT_NEAR(m.m_xform[1][k], table[d][3 + k], 1e-9) << d;
        }
    }
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_ISO));
    const ON_Xform six = view->GetModelViewMatrix();
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_ISO_SAME));
    EXPECT_EQ(view->GetModelViewMatrix().Compare(six), 0);
    const ON_Xform before = view->GetModelViewMatrix();
    // 15 and -1 lie just outside the table. Both must be refused, and the camera must stay bit for
    // bit as it was.
    EXPECT_FALSE(view->ChangeViewDirection(static_cast<Ky::EViewDirection>(15)));
    EXPECT_FALSE(view->ChangeViewDirection(static_cast<Ky::EViewDirection>(-1)));
    EXPECT_EQ(view->GetModelViewMatrix().Compare(before), 0);

    // Orthographic fit from the front: the box centred, its 6 units of height filling 2 / scale.
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_FRONT));
    ASSERT_TRUE(view->Fit(false, 0.0, boost::none));
    const ON_3dPoint centre = view->GetModelViewMatrix() * ON_3dPoint(0, 0, 0);
    EXPECT_NEAR(centre.x, 0, 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    // From the front the height of the view spans the box's z from -3 to 3. The visible height is
    // 2 / scale, so a scale of 1/3 gives exactly 6 units; the 2 units of width fit easily beside
    // that.
    EXPECT_NEAR(view->GetScale(), 2.0 / 6.0, 1e-9);

    // Perspective fit keeps the scale and puts every corner inside the viewport.
    view->SetPerspectiveMode(true, false);
    // An odd value, set before the fit so that it can be recognised afterwards. In perspective the
    // fit moves the camera and must not touch the scale.
    view->SetScale(0.7);
    ASSERT_TRUE(view->Fit(false, 0.0, boost::none));
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.7);
    ON_Xform mv, proj;
    double n, f;
    ASSERT_TRUE(view->GetProjector(mv, proj, n, f, nullptr));
    EXPECT_GT(n, 0);
    for (int i = 0; i < 8; ++i) {
        // The three lowest bits of i choose the signs: i = 5, binary 101, gives (1, -2, 3). All
        // eight corners of the box are reached that way.
        const ON_3dPoint corner((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 3 : -3);
        const ON_4dPoint clip = proj * (mv * ON_4dPoint(corner.x, corner.y, corner.z, 1.0));
        // Dividing by w turns clip coordinates into normalized ones, where the viewport runs from
        // -1 to 1. The small addition allows for a corner that lies right on the border, which a
        // tight fit produces.
        EXPECT_LE(std::fabs(clip.x / clip.w), 1.0 + 1e-6) << i;
        EXPECT_LE(std::fabs(clip.y / clip.w), 1.0 + 1e-6) << i;
    }

    // Orthographic with the model behind the camera: near 0.001, the camera moved back.
    view->SetPerspectiveMode(false, false);
    // Moves the box 10 units toward +z, which is behind a camera that looks along -z. A parallel
    // projection can still show it, but its near distance comes out negative.
    view->SetModelViewMatrix(Ky::TranslateMatrix(0, 0, 10));
    double l, r, b, tp, rawNear, rawFar;
    CRect client;
    view->GetClientRect(&client);
    // The raw distances before any correction. The checks below are worked out from them, so they
    // hold whatever margin the calculation adds.
    ASSERT_TRUE(view->OnCalcProjectionParams(view->GetModelViewMatrix(), l, r, b, tp, rawNear, rawFar, client));
    ASSERT_LT(rawNear, 0);
    ASSERT_TRUE(view->GetProjector(mv, proj, n, f, nullptr));
    EXPECT_DOUBLE_EQ(n, 0.001);
    // Camera and far distance move by the same amount, 0.001 - rawNear, which keeps the depth
    // range as long as it was. With a raw near of -13 the shift would be 13.001: z goes from 10 to
    // -3.001 and the near distance from -13 to 0.001.
    EXPECT_NEAR(mv.m_xform[2][3], 10 - (0.001 - rawNear), 1e-9);
    EXPECT_NEAR(f, rawFar + (0.001 - rawNear), 1e-9);

    // Near and far.
    double an = -5, af = -4;
    view->OnAdjustNearFar(an, af);
    EXPECT_DOUBLE_EQ(an, 0.01);
    EXPECT_DOUBLE_EQ(af, 0.02);

    // The view operations.
    Ky::KyvViewOperationFit fit;
    Ky::KyvViewOperationChangeViewDirection bad(static_cast<Ky::EViewDirection>(20));
    Ky::KyvViewOperationChangePerseMode toggle;
    // Without a view an operation is disabled, and executing it fails instead of using the null
    // pointer.
    EXPECT_FALSE(fit.Execute(nullptr));
    EXPECT_FALSE(fit.IsEnable(nullptr));
    // The result says that the operation ran on a view, not that the direction was valid;
    // ChangeViewDirection itself answers false for such a value.
    EXPECT_TRUE(bad.Execute(view));
    // The view is in parallel projection at this point, so the first call turns perspective on,
    // which IsRunning reports, and the second turns it off again.
    EXPECT_TRUE(toggle.Execute(view));
    EXPECT_TRUE(toggle.IsRunning(view));
    EXPECT_TRUE(toggle.Execute(view));
    EXPECT_FALSE(view->IsPerspectiveMode());

    // Animation: a locked view jumps to the target at once.
    view->SetAnimateTime(400);
    view->LockScreen();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));
    EXPECT_LT(timer.elapsed(), 200);
    view->UnlockScreen();
}

TEST(ViewChild, CameraDragsAndWheelZoom)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    CRect client;
    view->GetClientRect(&client);
    const double w = client.Width();
    // A move of dx pixels turns by 2π·dx/w about the pivot.
    view->SetModelViewMatrix(ON_Xform(1.0));
    // With 400 pixels of width, 10 pixels are a turn of 2 pi * 10 / 400, about 0.157 or 9 degrees.
    // Starting from the identity, the world z axis then leans by the sine of that angle to the
    // right and not at all up or down.
    ASSERT_TRUE(view->OnRotate3D(CPoint(100, 100), CPoint(110, 100)));
    const double a = 2 * ON_PI * 10 / w;
    const ON_3dVector z = view->GetModelViewMatrix() * ON_3dVector(0, 0, 1);
    EXPECT_NEAR(z.x, std::sin(a), 1e-9);
    EXPECT_NEAR(z.y, 0, 1e-9);
    // Rolls ignore one component each.
    view->SetModelViewMatrix(ON_Xform(1.0));
    // OnRollX gets a purely horizontal move and OnRollY a purely vertical one, the component each
    // of them leaves out, so the matrix must remain exactly the identity.
    view->OnRollX(CPoint(100, 100), CPoint(150, 100));
    EXPECT_EQ(view->GetModelViewMatrix().Compare(ON_Xform(1.0)), 0);
    view->OnRollY(CPoint(100, 100), CPoint(100, 150));
    EXPECT_EQ(view->GetModelViewMatrix().Compare(ON_Xform(1.0)), 0);
    // Roll about the centre refuses the centre itself.
    EXPECT_FALSE(view->OnRollZ(client.CenterPoint(), CPoint(10, 10)));
    // Wheel: one notch zooms by 2^0.2.
    view->SetScale(1.0);
    // 120 is the wheel delta of one notch. The factor 2^0.2 is about 1.149, so five notches double
    // the scale.
    ASSERT_TRUE(view->OnZoomByMouseWheel(120));
    EXPECT_NEAR(view->GetScale(), std::pow(2.0, 0.2), 1e-12);
    // A factor of 0 would leave a scale nothing can be multiplied back from, so it is refused.
    EXPECT_FALSE(view->OnZoom(0));
    // The zoom limit: 0.1 over the box diagonal.
    for (int i = 0; i < 40; ++i) view->OnZoom(0.5);
    EXPECT_NEAR(view->GetScale(), 0.1 / std::sqrt(12.0), 1e-12);
    // View angle: only in perspective, clamped to [0.01, 90].
    EXPECT_FALSE(view->OnChangeViewAngleByMouseMove(CPoint(0, 0), CPoint(0, 10)));
    view->SetPerspectiveMode(true, false);
    // The angle changes by 90 degrees over the height of the view, so 10000 pixels ask for far
    // more than the range holds. One drag must end at the upper limit and the reverse one at the
    // lower.
    view->OnChangeViewAngleByMouseMove(CPoint(0, 0), CPoint(0, 10000));
    EXPECT_DOUBLE_EQ(view->GetViewAngle(), 90.0);
    view->OnChangeViewAngleByMouseMove(CPoint(0, 10000), CPoint(0, 0));
    EXPECT_DOUBLE_EQ(view->GetViewAngle(), 0.01);
    view->SetPerspectiveMode(false, false);

    // Bird view without going below the horizon: a long downward drag stops at a horizontal view.
    view->SetModelViewMatrix(ON_Xform(1.0));
    // The identity looks straight down on the model, with world z toward the viewer. Two drags of
    // 60 pixels tilt it; the z component of the turned axis must not fall below 0, apart from
    // rounding, since that would mean looking from underneath.
    view->OnRoatateBirdView(CPoint(200, 0), CPoint(200, 60), false);
    view->OnRoatateBirdView(CPoint(200, 0), CPoint(200, 60), false);
    const ON_3dVector up = view->GetModelViewMatrix() * ON_3dVector(0, 0, 1);
    EXPECT_GE(up.z, -1e-9);

    // Track modes by the window thirds and the modifier keys, through real messages.
    struct Case {
        CPoint at;
        int shift, ctrl;
        Ky::ETrackMode mode;
    };
    const int W = client.Width(), H = client.Height();
    // In a client area of 400 x 300 the positions are the middle (200, 150), the top edge (200,
    // 5), the left edge (5, 150) and the corner (5, 5). The last two cases repeat the corner with
    // a modifier key, which wins over the position.
    for (const Case& c : {Case{{W / 2, H / 2}, 0, 0, Ky::TRACK_ROTATE}, Case{{W / 2, 5}, 0, 0, Ky::TRACK_ROLL_X},
                          Case{{5, H / 2}, 0, 0, Ky::TRACK_ROLL_Y}, Case{{5, 5}, 0, 0, Ky::TRACK_ROLL_Z},
                          Case{{5, 5}, 1, 0, Ky::TRACK_PAN}, Case{{5, 5}, 0, 1, Ky::TRACK_ZOOM}}) {
        // A sent mouse message does not move the keyboard state along, so the keys are set by hand
        // before each message.
        KySetKeyState(VK_SHIFT, c.shift);
        KySetKeyState(VK_CONTROL, c.ctrl);
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_EQ(view->GetViewTrackMode(), c.mode) << c.at.x << "," << c.at.y;
        // Moves on by one pixel because a position equal to the last one is ignored. The final
        // three cases all use (5, 5), and without this step the changed keys would not be looked
        // at.
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x + 1, c.at.y));
    }
    KySetKeyState(VK_SHIFT, FALSE);
    // A middle drag pans even with Ctrl held.
    KySetKeyState(VK_CONTROL, TRUE);
    KySetKeyState(VK_MBUTTON, TRUE);
    view->SetModelViewMatrix(ON_Xform(1.0));
    view->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 100));
    EXPECT_TRUE(view->IsNowViewTracking());
    view->SendMessage(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(140, 100));
    EXPECT_EQ(view->GetViewTrackMode(), Ky::TRACK_PAN);
    {
        // The drag cursors are registered for the core library, so its resource handle has to be
        // current during the load. The inner scope ends the swap right after the check.
        Ky::ResourceHandleSwapper swap(Ky::GetKyrandelCoreInstanceHandle());
        const HCURSOR pan = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(7020));
        EXPECT_NE(pan, nullptr);
        EXPECT_EQ(::GetCursor(), pan) << "the pan cursor while dragging";
    }
    EXPECT_GT((view->GetModelViewMatrix() * ON_3dPoint(0, 0, 0)).x, 0.0);
    EXPECT_TRUE(view->IsViewTracked());
    // The repeated position is ignored.
    const ON_Xform panned = view->GetModelViewMatrix();
    view->SendMessage(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(140, 100));
    EXPECT_EQ(view->GetModelViewMatrix().Compare(panned), 0);
    view->SendMessage(WM_MBUTTONUP, 0, MAKELPARAM(140, 100));
    EXPECT_FALSE(view->IsNowViewTracking());
    // The key states were set by hand and nothing else releases them. Left down, they would change
    // how the click below is handled.
    KySetKeyState(VK_CONTROL, FALSE);
    KySetKeyState(VK_MBUTTON, FALSE);
    // A tool that takes the left button sees it; the view does not track.
    auto tool = std::make_shared<LineTool>();
    view->SetCurrentTool(tool);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(tool->leftDowns, 1);
    view->SetCurrentTool(nullptr);
}

TEST(ViewChild, ScreenLockImagesAndTheAllViewLocker)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto box = AddUnitBox();
    CDocument* docA = nullptr;
    TestView* view = fx.Open(&docA);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Size(view, 1000, 700);
    view->SetAnimateTime(0);
    view->ChangeViewDirection(Ky::VIEW_FRONT);
    ViewFixture::Paint(view);
    // The reference picture. The grab made while the view is locked has to show the same pixel,
    // although the background is changed in between.
    const QImage unlocked = ViewFixture::Grab(view, "view-unlocked");

    // Nested locks: only the outermost pair captures and releases.
    EXPECT_TRUE(view->LockScreen());
    EXPECT_FALSE(view->LockScreen());
    const int draws = view->Draws();
    // Model and background both change under the lock. Each alone would make an unlocked view
    // draw, so the unchanged count below is due to the lock.
    AddBox(*TheModel(), ON_BoundingBox(ON_3dPoint(-0.2, -0.2, 2), ON_3dPoint(0.2, 0.2, 3)));
    view->SetBGColor(
        {Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1)});
    ViewFixture::Paint(view);
    EXPECT_EQ(view->Draws(), draws) << "a locked view draws no model";
    const QImage locked = ViewFixture::Grab(view, "view-locked");
    EXPECT_EQ(locked.pixel(3, 3), unlocked.pixel(3, 3));
    EXPECT_FALSE(view->UnlockScreen());
    EXPECT_TRUE(view->IsScreenLocked());
    EXPECT_TRUE(view->UnlockScreen());
    EXPECT_FALSE(view->IsScreenLocked());

    // An 800 × 600 image fills the 1000 × 700 window; CreateImage's first row is the frame's top.
    {
        const std::array<Ky::vector4, 4> bg{Ky::vector4(1, 0, 0, 1), Ky::vector4(1, 0, 0, 1), Ky::vector4(0, 0, 1, 1),
                                            Ky::vector4(0, 0, 1, 1)};
        // Draws the view off the screen at a size of its own, with red in the two upper corners
        // and blue in the two lower ones, so that an image turned upside down is noticed.
        Ky::KyvLockImageFBO image(view, 1, CSize(800, 600), bg, false);
        const std::shared_ptr<ATL::CImage> copy = image.CreateImage();
        ASSERT_TRUE(copy && !copy->IsNull());
        EXPECT_EQ(copy->GetWidth(), 800);
        // GetPixelAddress finds a row whichever way the bitmap is stored in memory. A pixel is
        // laid out as blue, green, red, so index 2 is red and index 0 is blue.
        const auto* topRow = static_cast<const unsigned char*>(copy->GetPixelAddress(0, 0));
        const auto* lastRow = static_cast<const unsigned char*>(copy->GetPixelAddress(0, 599));
        EXPECT_GT(topRow[2], 200) << "red at the top (BGRA)";
        EXPECT_GT(lastRow[0], 200) << "blue at the bottom";
        // Takes back the pending paint request. The image is drawn directly into the window, and a
        // paint coming after it would replace it before the grab.
        view->ValidateRect(nullptr);
        image.Draw();
        // Grabbed before a pending paint could draw over it.
        const QImage shown = ViewFixture::Grab(view, "view-lock-image-stretched", false);
        ASSERT_EQ(shown.width(), 1000);
        // The image is 800 x 600 and the checks are at x = 995 and y = 697, beyond its own size,
        // so they pass only when it was stretched over the whole window.
        EXPECT_GT(Red(shown.pixel(995, 2)), 200);
        EXPECT_GT(Blue(shown.pixel(995, 697)), 200);
        EXPECT_GT(Blue(shown.pixel(2, 697)), 200);
    }

    // All-view locker over two documents of two views each, one closed before UnlockAll.
    TestView* second = fx.Open();
    ASSERT_NE(second, nullptr);
    CDocument* docB = second->GetDocument();
    // A second view of each document in a frame of its own.
    CFrameWnd* frameA2 = fx.docTemplate->CreateNewFrame(docA, nullptr);
    CFrameWnd* frameB2 = fx.docTemplate->CreateNewFrame(docB, nullptr);
    ASSERT_NE(frameA2, nullptr);
    ASSERT_NE(frameB2, nullptr);
    fx.docTemplate->InitialUpdateFrame(frameA2, docA);
    EXPECT_EQ(static_cast<KyvView*>(frameA2->GetActiveView())->GetModel(), TheModel()) << "the document's model";
    fx.docTemplate->InitialUpdateFrame(frameB2, docB);
    Pump(100);
    std::vector<KyvView*> all;
    for (CDocument* doc : {docA, docB}) {
        // The usual MFC walk: GetNextView returns the view at pos and moves pos on, until it is
        // null.
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) all.push_back(static_cast<KyvView*>(doc->GetNextView(pos)));
    }
    ASSERT_EQ(all.size(), 4u);
    std::vector<KyvView*> listed;
    EXPECT_TRUE(Ky::GetAllKyViews(listed));
    EXPECT_EQ(listed.size(), 4u);
    // Under a main window that is not an MDI frame there are none.
    theApp.m_pMainWnd = view;
    std::vector<KyvView*> none;
    EXPECT_FALSE(Ky::GetAllKyViews(none));
    EXPECT_TRUE(none.empty());
    // GetAllKyViews starts from the application's main window, so the real frame has to be back
    // before the locker below collects its views.
    theApp.m_pMainWnd = fx.frame;
    {
        Ky::KyvAllViewLocker locker;
        EXPECT_EQ(locker.GetLockedViews().size(), 4u);
        for (KyvView* v : all) EXPECT_TRUE(v->IsScreenLocked());
        // Fetched before its frame is closed. Afterwards the pointer is only compared with the
        // others and not followed, because an MFC view is deleted together with its window.
        KyvView* closed = static_cast<KyvView*>(frameB2->GetActiveView());
        ASSERT_NE(closed, nullptr);
        frameB2->SendMessage(WM_CLOSE);
        Pump(50);
        std::vector<KyvView*> rest;
        for (KyvView* v : all)
            if (v != closed) rest.push_back(v);
        // One of the four locked views no longer exists. The three others must be released all the
        // same, and the repeated call at the end must find nothing more to do.
        locker.UnlockAll();
        for (KyvView* v : rest) EXPECT_FALSE(v->IsScreenLocked());
        locker.UnlockAll();
    }
    box.reset();
}

TEST(ViewChild, AutoReleaseFramebuffersAndSharedResources)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    // Created while no frame is open, in contrast to the one made between BeginDraw and EndDraw
    // below. Both have to round up alike: 1000 and 700 each become 1024.
    auto outside = Ky::CreateAutoReleaseFBO(view, 1, false, CSize(1000, 700));
    EXPECT_EQ(outside->width, 1024);
    EXPECT_EQ(outside->height, 1024);
    EXPECT_NE(outside->frameBuffer, 0u);
    Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
    {
        auto dc = Ky::GetAutoReleaseDC(view);
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        auto inside = Ky::CreateAutoReleaseFBO(view, 1, false, CSize(1000, 700));
        EXPECT_EQ(inside->width, 1024);
        EXPECT_EQ(inside->height, 1024);
        // Released by hand before EndDraw, so that its GL names are given back while the frame is
        // still open. Left to the end of the scope, it would go after the frame was closed.
        inside.reset();
        EXPECT_TRUE(rc->EndDraw(dc.get(), false));
    }
    // The test has no frame open at this point, so the release has to manage without one and must
    // not leave a drawing open behind it.
    outside.reset();
    EXPECT_FALSE(rc->IsDrawing()) << "the release closed its own frame";

    // A view sharing the first one's GL resources draws with its drawer; closing the owner closes the sharer.
    CDocument* doc = view->GetDocument();
    CFrameWnd* sharerFrame = fx.docTemplate->CreateNewFrame(doc, nullptr);
    ASSERT_NE(sharerFrame, nullptr);
    auto* sharer = static_cast<TestView*>(sharerFrame->GetActiveView());
    // Before InitialUpdateFrame the new frame may not have an active view yet. The view is then
    // found through the document, as the one that isn't the first.
    if (!sharer) {
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            CView* v = doc->GetNextView(pos);
            if (v != view) sharer = static_cast<TestView*>(v);
        }
    }
    ASSERT_NE(sharer, nullptr);
    // Comes between creating the frame and updating it, so that the view knows whose GL resources
    // to use before it is first shown.
    sharer->ShareGLResource(view);
    fx.docTemplate->InitialUpdateFrame(sharerFrame, doc);
    Pump(60);
    EXPECT_EQ(sharer->GetModelDrawer(), view->GetModelDrawer());
    EXPECT_EQ(sharer->GetWindowRenderingContext()->GetVboMan(), rc->GetVboMan());
    // The window handle is copied out because the view object goes away with its window; asking
    // the system about the handle afterwards does not touch the object.
    const HWND sharerWindow = sharer->m_hWnd;
    EXPECT_TRUE(view->DestroyWindow());
    EXPECT_FALSE(::IsWindow(sharerWindow));
}

TEST(ViewChild, OcclusionBranchesAgree)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.OpenShownUnitBox();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* what;
        ON_BoundingBox box;
        bool culled;
    };
    // The third box is the delicate one: all its corners are outside the view, yet it crosses the
    // whole of it. A test that looked at corners alone would cull it.
    const std::vector<Case> cases = {
        {"inside", ON_BoundingBox(ON_3dPoint(-0.2, -0.2, -0.2), ON_3dPoint(0.2, 0.2, 0.2)), false},
        {"far to the left", ON_BoundingBox(ON_3dPoint(-90, -0.2, -0.2), ON_3dPoint(-80, 0.2, 0.2)), true},
        {"covering the view", ON_BoundingBox(ON_3dPoint(-50, -50, -0.1), ON_3dPoint(50, 50, 0.1)), false},
    };
    for (bool perspective : {false, true}) {
        view->SetPerspectiveMode(perspective, true);
        ViewFixture::Paint(view);
        Ky::KyvRenderingContext* rc = view->GetWindowRenderingContext();
        auto dc = Ky::GetAutoReleaseDC(view);
        // The test opens a frame of its own. IsOcclusionCulled works with the matrices of the
        // rendering context, which no paint is setting here, so they are computed and set by hand.
        ASSERT_TRUE(rc->BeginDraw(dc.get(), true));
        CRect client;
        view->GetClientRect(&client);
        ON_Xform projection;
        ASSERT_TRUE(view->OnCalcProjectionMatrix(view->GetModelViewMatrix(), projection, client));
        rc->SetupMatrix(view->GetModelViewMatrix(), projection, client, nullptr);
        // Empties the depth buffer, so that nothing painted earlier takes part in the results for
        // the first set of boxes.
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const Case& c : cases) {
            Ky::KyaMesh mesh;
            mesh.SetDataAsBox(c.box);
            // The second argument chooses the way of deciding: false and true, the latter called
            // the query in the messages. Both must agree with the expected answer, in either
            // projection.
            EXPECT_EQ(rc->IsOcclusionCulled(mesh, false), c.culled) << c.what << " perspective " << perspective;
            EXPECT_EQ(rc->IsOcclusionCulled(mesh, true), c.culled) << c.what << " (query) perspective " << perspective;
        }
        // Triangles made in eye coordinates: points behind the eye (eye z > 0) and points given by their
        // normalized coordinates in front of it.
        ON_Xform toWorld = view->GetModelViewMatrix(), fromNormalized = projection;
        // Two inverses lead back from the screen: one from normalized to eye coordinates, the
        // other from eye to world, where the meshes are defined.
        ASSERT_TRUE(toWorld.Invert());
        ASSERT_TRUE(fromNormalized.Invert());
        auto eye = [&](double x, double y, double z) { return toWorld * ON_3dPoint(x, y, z); };
        auto normalized = [&](double x, double y, double z) {
            // The inverse projection yields homogeneous coordinates. In perspective w is not 1,
            // and without the division the point would end up somewhere else.
            const ON_4dPoint e = fromNormalized * ON_4dPoint(x, y, z, 1.0);
            return toWorld * ON_3dPoint(e.x / e.w, e.y / e.w, e.z / e.w);
        };
        auto triangles = [](std::vector<ON_3dPoint> points) {
            boost::intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
            using T = Ky::KyaMeshPrimitive::TriangleIndex;
            std::vector<T> faces;
            // Three points in a row make one triangle, and the condition i + 2 < size leaves out
            // an incomplete rest. The faces are built first because the next line moves the points
            // away and empties the list.
            for (std::size_t i = 0; i + 2 < points.size(); i += 3) faces.push_back({{i, i + 1, i + 2}});
            mesh->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(std::move(points)));
            mesh->SetVertexIndexArray(std::make_shared<std::vector<T>>(std::move(faces)));
            return mesh;
        };
        // The depth of the world origin as the eye sees it, negative in front of the camera.
        // Adding 1 gives a plane one unit nearer to the viewer.
        const double centreDepth = (view->GetModelViewMatrix() * ON_3dPoint(0, 0, 0)).z;
        struct MeshCase {
            const char* what;
            boost::intrusive_ptr<Ky::KyaMesh> mesh;
            bool culled;
        };
        // Both triangles have a corner at eye z = 5, behind the viewer, where dividing by w gives
        // no usable position in perspective. The first stays left of the border at -1 with its
        // other corners at -1.5; the second reaches into the view at -0.5 and 0.5.
        const std::vector<MeshCase> meshes = {
            // Left of the left face of the view all along, from behind the eye to in front of it.
            {"outside, behind and before the eye",
             triangles({eye(-100, 0, 5), normalized(-1.5, -0.5, 0.5), normalized(-1.5, 0.5, 0.5)}), true},
            {"straddling the eye plane",
             triangles({eye(0, 0, 5), normalized(-0.5, -0.5, 0.5), normalized(0.5, -0.5, 0.5)}), false},
        };
        for (const MeshCase& c : meshes) {
            EXPECT_EQ(rc->IsOcclusionCulled(*c.mesh, false), c.culled) << c.what << " perspective " << perspective;
            EXPECT_EQ(rc->IsOcclusionCulled(*c.mesh, true), c.culled)
                << c.what << " (query) perspective " << perspective;
        }
        // Hidden behind a wall drawn before it, nearer to the eye: still inside the view for both branches.
        const boost::intrusive_ptr<Ky::KyaMesh> wall =
            triangles({eye(-50, -50, centreDepth + 1), eye(50, -50, centreDepth + 1), eye(50, 50, centreDepth + 1),
                       eye(-50, -50, centreDepth + 1), eye(50, 50, centreDepth + 1), eye(-50, 50, centreDepth + 1)});
        glClear(GL_DEPTH_BUFFER_BIT);
        rc->EnableDepthTest();
        // Depth writing has to be on, or the wall would be drawn without leaving any depth behind
        // to hide the box.
        glDepthMask(GL_TRUE);
        rc->DrawMesh(wall.get(), boost::none, boost::none, boost::none, boost::none);
        Ky::KyaMesh hidden;
        // The box reaches 0.2 along each axis, so no corner is further than about 0.35 from the
        // centre. The wall stands 1 unit in front and therefore covers all of it.
        hidden.SetDataAsBox(cases[0].box);
        EXPECT_FALSE(rc->IsOcclusionCulled(hidden, false)) << "hidden, perspective " << perspective;
        EXPECT_FALSE(rc->IsOcclusionCulled(hidden, true)) << "hidden (query), perspective " << perspective;
        // The wall did hide it: with the depth test the box leaves no sample.
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        // Depth writing is off while the box is drawn, so that the measurement itself does not
        // alter the depth buffer; it is switched on again right after the draw.
        glDepthMask(GL_FALSE);
        rc->DrawMesh(&hidden, boost::none, boost::none, boost::none, boost::none);
        glDepthMask(GL_TRUE);
        glEndQuery(GL_SAMPLES_PASSED);
        // Starts at 1, so a query that delivers nothing would fail the check instead of passing as
        // 0. Reading GL_QUERY_RESULT waits until the count is ready.
        GLuint samples = 1;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        EXPECT_EQ(samples, 0u) << "perspective " << perspective;
        EXPECT_TRUE(rc->EndDraw(dc.get(), false));
    }
}

TEST(ViewChild, SilhouetteOfTheLiveViewEqualsTheViewInformationOverload)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto box = AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    view->SetAnimateTime(0);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_ISO));
    KyHLR::ProjectorCriteria criteria;
    criteria.m_bSilhouette = true;
    criteria.m_bConvexSharpEdge = true;
    criteria.m_bHiddenLine = true;
    const std::vector<boost::intrusive_ptr<Ky::KymMesh>> meshes{box};
    std::vector<KyHLR::StrokeLine> live, given;
    // The same calculation twice: here the camera comes from the view itself, further down from a
    // structure filled by hand with the viewport, both matrices and the near and far distances.
    ASSERT_TRUE(KyHLR::CalcSilhouette(criteria, view, meshes, {}, live, nullptr));
    KyHLR::ViewInfoCriteria info;
    CRect client;
    view->GetClientRect(&client);
    info.m_viewport = client;
    ASSERT_TRUE(view->GetProjector(info.m_modelView, info.m_projection, info.m_dNear, info.m_dFar, nullptr));
    ASSERT_TRUE(KyHLR::CalcSilhouette(criteria, info, meshes, {}, given, nullptr));
    ASSERT_FALSE(live.empty());
    ASSERT_EQ(live.size(), given.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live[i].m_type, given[i].m_type);
        ASSERT_EQ(live[i].m_points.size(), given[i].m_points.size());
        // Points are compared exactly. With the same numbers going in, both overloads must take
        // the same path, and any difference would mean that one of them sees another camera.
        for (std::size_t k = 0; k < live[i].m_points.size(); ++k) EXPECT_EQ(live[i].m_points[k], given[i].m_points[k]);
    }
    // An empty mesh list is done at once and leaves the strokes as they were.
    EXPECT_TRUE(KyHLR::CalcSilhouette(criteria, view, {}, {}, live, nullptr));
    EXPECT_EQ(live.size(), given.size());
}

// A widget filling its rectangle in one colour, counting what reaches it.
class TestWidget : public Ky::KyvWidget {
public:
    TestWidget(const CRect& rect, Ky::vector4 colour, bool takes) : KyvWidget(rect), colour(colour), takes(takes) {}
    Ky::vector4 colour;
    // The answer OnLButtonDown gives. With false the click is counted but goes on to the next
    // widget or to the tool.
    bool takes;
    int downs = 0, draws = 0, begins = 0, ends = 0;
    bool OnLButtonDown(UINT, CPoint) override
    {
        ++downs;
        return takes;
    }
    void OnDraw(Ky::KyvRenderingContext* rc) override
    {
        ++draws;
        rc->FillScreenRect(GetRect(), colour);
    }
    void OnBeginWidget() override { ++begins; }
    // Unlike OnBeginWidget, this one passes the call on, so the base class can do its own part of
    // the detaching.
    void OnEndWidget() override
    {
        ++ends;
        KyvWidget::OnEndWidget();
    }
};

// The time the widgets see while the override is in place, in milliseconds. It stands still until
// a test assigns a new value, which makes the fades exact at any moment.
DWORD g_now = 1000;
DWORD TestClock()
{
    return g_now;
}

TEST(ViewChild, WidgetsFadeOrderRouteAndDraw)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    // Set before the first widget exists, so that no fade can start with the real clock and be
    // continued with the test's.
    kywin32::SetTimeGetTimeOverride(&TestClock);
    ViewFixture fx;
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetWidgetHolder(), nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));

    // Fades at set times.
    auto fading = std::make_shared<TestWidget>(CRect(0, 0, 10, 10), Ky::vector4(1, 0, 0, 1), true);
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 1.0f);
    // A fade from 1 to 0 that starts at 1000 and lasts 400. At 1200 half of it is over, so the
    // visibility is 1 - 200 / 400 = 0.5.
    fading->ChangeVisibility(0.0f, 400);
    g_now = 1200;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 0.5f);
    EXPECT_FLOAT_EQ(fading->StopChangeVisibility(), 0.5f);
    g_now = 1500;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 0.5f) << "kept after the stop";
    // A target of 2 is cut to 1. The fade starts at 1500 from the 0.5 that was kept and is
    // finished at 1600.
    fading->ChangeVisibility(2.0f, 100);
    g_now = 1600;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 1.0f);
    // A target of -1 is cut to 0 and reached at 1700. The second fade waits for that, then runs
    // from 1700 to 1800, which puts it at 0.5 at 1750.
    fading->ChangeVisibility(-1.0f, 100);
    fading->ChangeVisibility(1.0f, 100);  // queued after the fade out
    g_now = 1700;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 0.0f);
    g_now = 1750;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 0.5f);
    g_now = 1800;
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 1.0f);
    // With a duration of 0 the change takes effect at once, without the clock moving. A widget of
    // visibility 0 no longer counts as valid.
    fading->ChangeVisibility(0.0f, 0);
    EXPECT_FLOAT_EQ(fading->GetVisibility(), 0.0f);
    EXPECT_FALSE(fading->IsValid());

    // Depth order, stable for equal depths; SetDepth counts at the next add.
    auto a = std::make_shared<TestWidget>(CRect(50, 50, 150, 150), Ky::vector4(1, 0, 0, 1), false);
    auto b = std::make_shared<TestWidget>(CRect(100, 100, 200, 200), Ky::vector4(0, 1, 0, 1), true);
    auto c = std::make_shared<TestWidget>(CRect(120, 20, 140, 40), Ky::vector4(0, 0, 1, 1), true);
    // The depths are set before the widgets are added, because the list is sorted at that moment.
    // The expected order is fading with 0, c with 0.5, then a and b, which share 1 and keep the
    // order they were added in.
    a->SetDepth(1.0);
    b->SetDepth(1.0);
    c->SetDepth(0.5);
    view->AddWidget(a);
    view->AddWidget(b);
    view->AddWidget(c);
    view->AddWidget(fading);
    const std::vector<Ky::KyvWidget*> order(
        {view->GetWidgetList().begin()->get(), std::next(view->GetWidgetList().begin())->get()});
    EXPECT_EQ(view->GetWidgetList().front().get(), fading.get()) << "depth 0";
    EXPECT_EQ(order[1], c.get());
    EXPECT_EQ(view->GetWidgetList().back().get(), b.get());
    EXPECT_EQ(a->GetView(), view);
    EXPECT_EQ(a->begins, 1);

    // Drawn largest depth first, so the smallest ends on top; visibility 0 is neither drawn nor activated.
    ViewFixture::Paint(view);
    EXPECT_GE(a->draws, 1);
    EXPECT_EQ(fading->draws, 0);
    const QImage shot = ViewFixture::Grab(view, "view-widgets");
    // The pixel (120, 120) lies in both rectangles. The list is drawn from its end, first b and
    // then a, so red is left on top; (180, 180) belongs to b alone.
    EXPECT_EQ(shot.pixel(120, 120) & 0xFFFFFF, 0xFF0000u) << "a over b: a comes earlier in the list";
    EXPECT_EQ(shot.pixel(180, 180) & 0xFFFFFF, 0x00FF00u);

    // Hover activates the valid widgets under the cursor; a click goes to the first active one that takes it.
    auto tool = std::make_shared<LineTool>();
    view->SetCurrentTool(tool);
    // The point is inside the rectangle of the faded-out widget, which must not become active, as
    // it can't be seen.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(fading->IsActive());
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 120));
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(c->IsActive());
    // The click goes through the active widgets in list order: a counts it and answers false, b
    // counts it and answers true, and so it does not reach the tool.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 120));
    EXPECT_EQ(a->downs, 1);
    EXPECT_EQ(b->downs, 1);
    EXPECT_EQ(tool->leftDowns, 0) << "b took it";
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 250));
    EXPECT_FALSE(a->IsActive());
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 250));
    EXPECT_EQ(tool->leftDowns, 1) << "nobody under the cursor: the tool";

    // A capture widget takes a click even when it answers false.
    view->SetCaptureWidget(a);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 250));
    EXPECT_EQ(a->downs, 2);
    EXPECT_EQ(tool->leftDowns, 1);
    view->ReleaseCaptureWidget();

    // A nested holder left by the cursor deactivates its children.
    auto nested = std::make_shared<Ky::KyvWidgetHolder>(CRect(200, 0, 300, 100));
    auto inner = std::make_shared<TestWidget>(CRect(210, 10, 250, 50), Ky::vector4(1, 1, 0, 1), true);
    view->AddWidget(nested);
    nested->AddWidget(inner);
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(220, 20));
    EXPECT_TRUE(nested->IsActive());
    EXPECT_TRUE(inner->IsActive());
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(350, 250));
    EXPECT_FALSE(nested->IsActive());
    EXPECT_FALSE(inner->IsActive());

    // Removing a widget that is not a child still detaches it; a handler goes with the detach.
    auto stray = std::make_shared<TestWidget>(CRect(0, 0, 1, 1), Ky::vector4(0, 0, 0, 1), false);
    view->AddWidget(stray);
    stray->SetHandler(std::make_shared<Ky::KyvWidgetHandler>());
    view->RemoveWidget(stray);
    EXPECT_EQ(stray->GetView(), nullptr);
    EXPECT_FALSE(stray->GetHandler());
    // Removed for the second time, when the view no longer lists it. The end hook must not run
    // again, so the counter stays at 1.
    view->RemoveWidget(stray);
    EXPECT_EQ(stray->ends, 1);
    view->SetCurrentTool(nullptr);
    // Puts the system clock back, as the override is a global setting and would otherwise outlive
    // the test with its time standing still.
    kywin32::SetTimeGetTimeOverride(nullptr);
}

// Input as the windowing system delivers it: Qt events sent to the view's GL window, turned into window messages by
// the platform layer.
class QtInput {
public:
    // Keeps a pointer it does not own. It is null when the view has no GL window yet, so Ready has
    // to be asked before the other methods, which use it unchecked.
    explicit QtInput(KyvView* view) : m_window(view->KyHostedWindow()) {}
    bool Ready() const { return m_window != nullptr; }
    void Move(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {})
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, held, mods);
    }
    void Press(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers mods = {})
    {
        // In Qt the button that causes a press is already part of the held buttons of that event,
        // and one being released is no longer part of them. The state is therefore changed before
        // sending, here and in Release.
        m_held |= b;
        Send(QEvent::MouseButtonPress, p, b, m_held, mods);
    }
    void Release(QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers mods = {})
    {
        m_held &= ~Qt::MouseButtons(b);
        Send(QEvent::MouseButtonRelease, p, b, m_held, mods);
    }
    // A drag of the button from `from` through each point, after hovering at `from`.
    void Drag(Qt::MouseButton b, QPoint from, const std::vector<QPoint>& through, Qt::KeyboardModifiers mods = {})
    {
        Move(from, m_held, mods);
        Press(from, b, mods);
        for (const QPoint& p : through) Move(p, m_held, mods);
        Release(through.empty() ? from : through.back(), b, mods);
    }
    void Wheel(QPoint p, int delta, Qt::KeyboardModifiers mods = {})
    {
        // The delta goes into the angle argument, where 120 is one notch of a common wheel; the
        // pixel argument stays empty.
        QWheelEvent e(QPointF(p), QPointF(m_window->mapToGlobal(p)), QPoint(), QPoint(0, delta), m_held, mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &e);
    }
    void Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(type, key, mods);
        QCoreApplication::sendEvent(m_window, &e);
    }
    QWindow* Window() const { return m_window; }

private:
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(p), QPointF(m_window->mapToGlobal(p)), b, held, mods);
        QCoreApplication::sendEvent(m_window, &e);
    }
    QWindow* m_window;
    Qt::MouseButtons m_held;
};

HCURSOR CoreCursor(UINT id)
{
    // Makes the core library's resources current for this one load and gives the former handle
    // back when the function returns.
    Ky::ResourceHandleSwapper swap(Ky::GetKyrandelCoreInstanceHandle());
    return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

QImage CursorImage(const QCursor& cursor)
{
    // One common pixel format, so that images can be compared directly and the pixel values carry
    // alpha, red, green and blue in known places.
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ViewChild, DragCursorsAreDrawnAndRegisteredForTheCoreLibrary)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    struct Expected {
        UINT id;
        QPoint hot;
    };
    const Expected cursors[] = {{7001, {16, 16}}, {7002, {16, 16}}, {7003, {16, 16}}, {7004, {16, 16}},
                                {7020, {16, 16}}, {7021, {16, 16}}, {7022, {12, 12}}};
    std::vector<QImage> images;
    for (const Expected& e : cursors) {
        SCOPED_TRACE(e.id);
        const HCURSOR h = CoreCursor(e.id);
        ASSERT_NE(h, nullptr);
        // The plain arrow would be a sign that the id was not found in the library and a standard
        // cursor took its place.
        EXPECT_NE(h, ::LoadCursorW(nullptr, IDC_ARROW));
        QCursor cursor;
        ASSERT_TRUE(KyQtCursor(h, cursor));
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), e.hot);
        const QImage image = CursorImage(cursor);
        ASSERT_EQ(image.size(), QSize(32, 32));
        image.save(QStringLiteral("view-cursor-%1.png").arg(e.id));
        int white = 0, black = 0, clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = image.pixel(x, y);
                // Each counter accepts one exact value: opaque white, opaque black or fully
                // transparent. Their sum must be 32 * 32 = 1024, so a single half-transparent or
                // grey pixel would be noticed.
                white += c == 0xFFFFFFFFu;
                black += c == 0xFF000000u;
                clear += qAlpha(c) == 0;
            }
        EXPECT_GT(white, 40) << "the strokes";
        EXPECT_GT(black, 60) << "their rim";
        EXPECT_EQ(white + black + clear, 32 * 32) << "monochrome";
        for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        // Every white stroke pixel is enclosed by rim or stroke: the cursor shows on white and on black.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.pixel(x, y) == 0xFFFFFFFFu) {
                    // A stroke pixel on the border would have no room for a rim, and the four
                    // neighbours read next would lie outside the image.
                    ASSERT_TRUE(x > 0 && y > 0 && x < 31 && y < 31);
                    for (QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                        EXPECT_EQ(qAlpha(image.pixel(n)), 255) << x << "," << y;
                }
        // Compares with the cursors already seen in this loop, so in the end each pair has been
        // compared once.
        for (const QImage& other : images) EXPECT_NE(image, other) << "each drag has its own picture";
        images.push_back(image);
    }
    // Registered once: a second view finds the same handles.
    const HCURSOR pan = CoreCursor(7020);
    ASSERT_NE(fx.Open(), nullptr);
    EXPECT_EQ(CoreCursor(7020), pan);
}

TEST(ViewChild, RealQtEventsDriveTheCameraTheTrackModesAndTheCursors)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    HoldXPointer();
    ViewFixture fx;
    AddUnitBox();
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    QtInput input(view);
    ASSERT_TRUE(input.Ready());
    view->SetAnimateTime(0);
    CRect client;
    view->GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    // The positions in the cases are chosen for this size: which third of the window a point falls
    // into, and how far a drag turns or zooms, both depend on it.
    ASSERT_EQ(W, 400);
    ASSERT_EQ(H, 300);
    auto z = [&] { return view->GetModelViewMatrix() * ON_3dVector(0, 0, 1); };
    auto origin = [&] { return view->GetModelViewMatrix() * ON_3dPoint(0, 0, 0); };
    // Exact comparison, meant for drags that must not move the camera at all, not even by a
    // rounding error.
    auto unchanged = [&](const ON_Xform& m) { return view->GetModelViewMatrix().Compare(m) == 0; };

    // The cursor of the drag under way, as the view set it and as its GL window shows it.
    UINT cursorDuringDrag = 0;
    Ky::ETrackMode modeDuringDrag = Ky::TRACK_NONE;
    // Looks for the drag cursor that is set as the system cursor and also shown by the GL window,
    // the latter compared as a picture. If either does not match, the id stays 0, which is also
    // the value expected when there is no drag.
    auto noteDrag = [&] {
        modeDuringDrag = view->GetViewTrackMode();
        cursorDuringDrag = 0;
        QCursor shown;
        for (UINT id : {7001u, 7002u, 7003u, 7004u, 7020u, 7021u, 7022u})
            if (::GetCursor() == CoreCursor(id) && KyQtCursor(CoreCursor(id), shown) &&
                CursorImage(input.Window()->cursor()) == CursorImage(shown))
                cursorDuringDrag = id;
    };

    // The loop below runs setUp, input and check in this order. mode and cursor are compared with
    // what noteDrag recorded during the input, since both are gone once the button is up.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> input;
        Ky::ETrackMode mode;
        UINT cursor;
        std::function<void()> check;
    };
    ON_Xform before;
    double scaleBefore = 0, angleBefore = 0;
    const QPoint centre(W / 2, H / 2);
    // Each drag ends with a move while the button is still held, so the mode and the cursor can be seen.
    auto drag = [&](Qt::MouseButton b, QPoint from, std::vector<QPoint> through, Qt::KeyboardModifiers mods = {}) {
        input.Move(from, {}, mods);
        input.Press(from, b, mods);
        for (const QPoint& p : through) input.Move(p, b, mods);
        noteDrag();
        input.Release(through.back(), b, mods);
    };
    const std::vector<Case> cases = {
        {"a right drag in the middle turns by 2 pi dx / w", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] { drag(Qt::RightButton, centre, {centre + QPoint(10, 0)}); }, Ky::TRACK_ROTATE, 7021,
         [&] {
             const double a = 2 * ON_PI * 10 / W;
             EXPECT_NEAR(z().x, std::sin(a), 1e-9);
             EXPECT_NEAR(z().y, 0, 1e-9);
             EXPECT_NEAR(z().z, std::cos(a), 1e-9);
         }},
        {"roll X ignores the horizontal move", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] {
             drag(Qt::RightButton, {W / 2, 5}, {{W / 2 + 40, 5}});
         },
         Ky::TRACK_ROLL_X, 7001, [&] { EXPECT_TRUE(unchanged(ON_Xform(1.0))); }},
        {"roll X follows the vertical move", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] {
             drag(Qt::RightButton, {W / 2, 5}, {{W / 2, 45}});
         },
         Ky::TRACK_ROLL_X, 7001, [&] { EXPECT_FALSE(unchanged(ON_Xform(1.0))); }},
        {"roll Y ignores the vertical move", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] {
             drag(Qt::RightButton, {5, H / 2}, {{5, H / 2 + 40}});
         },
         Ky::TRACK_ROLL_Y, 7002, [&] { EXPECT_TRUE(unchanged(ON_Xform(1.0))); }},
        {"roll Z in a corner", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] {
             // In the corner the drag goes down along the left edge, which turns the picture about
             // its centre. World z points at the viewer before and after, so its z component stays
             // 1.
             drag(Qt::RightButton, {5, 5}, {{5, 60}});
         },
         Ky::TRACK_ROLL_Z, 7003,
         [&] {
             EXPECT_NEAR(z().z, 1, 1e-9) << "about the view axis";
             EXPECT_FALSE(unchanged(ON_Xform(1.0)));
         }},
        {"bird view stops at the horizon",
         [&] {
             // From the iso direction the z component of world z is about 0.577, so the camera
             // looks down at about 35 degrees and has a horizon to reach.
             view->ChangeViewDirection(Ky::VIEW_ISO);
             EXPECT_GT(z().z, 0.3) << "seen from above";
             view->forcedMode = Ky::TRACK_BIRD_VIEW;
         },
         [&] {
             // Five steps of 30 pixels. The next case gets from 0.577 to under -0.5 with two such
             // steps, so this drag would go far past the horizon if nothing stopped it.
             drag(Qt::RightButton, {200, 250}, {{200, 220}, {200, 190}, {200, 160}, {200, 130}, {200, 100}});
         },
         Ky::TRACK_BIRD_VIEW, 7021,
         [&] {
             EXPECT_NEAR(z().z, 0, 1e-9);
             EXPECT_NEAR(z().y, 1, 1e-9) << "world Z straight up the screen";
         }},
        {"free bird view goes below it",
         [&] {
             view->ChangeViewDirection(Ky::VIEW_ISO);
             EXPECT_GT(z().z, 0.3) << "seen from above";
             view->forcedMode = Ky::TRACK_BIRD_VIEW_FREE;
         },
         [&] {
             drag(Qt::RightButton, {200, 250}, {{200, 220}, {200, 190}});
         },
         Ky::TRACK_BIRD_VIEW_FREE, 7021, [&] { EXPECT_LT(z().z, -0.5); }},
        {"view angle in perspective",
         [&] {
             view->SetPerspectiveMode(true, false);
             angleBefore = view->GetViewAngle();
             view->forcedMode = Ky::TRACK_VIEW_ANGLE;
         },
         [&] {
             drag(Qt::RightButton, {200, 100}, {{200, 130}});
         },
         Ky::TRACK_VIEW_ANGLE, 7004,
         [&] {
             // 90 degrees are spread over the height of the view: 30 pixels of 300 add 9 degrees.
             EXPECT_NEAR(view->GetViewAngle(), angleBefore + 30.0 * 90 / H, 1e-9);
             // The cases share one view, so the projection is put back here; the ones after it
             // count on a parallel view.
             view->SetPerspectiveMode(false, false);
         }},
        {"Ctrl held: a right drag zooms",
         [&] {
             view->SetModelViewMatrix(ON_Xform(1.0));
             view->SetScale(1.0);
             input.Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
         },
         [&] { drag(Qt::RightButton, centre, {centre + QPoint(0, -30)}, Qt::ControlModifier); }, Ky::TRACK_ZOOM, 7022,
         [&] {
             // A drag upward over the full height would zoom by 10. Thirty pixels of 300 are a
             // tenth of that way, which gives 10^0.1, about 1.26.
             EXPECT_NEAR(view->GetScale(), std::pow(10.0, 30.0 / H), 1e-9);
             input.Key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
         }},
        {"Shift carried by the mouse events alone switches to pan", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] { drag(Qt::RightButton, centre, {centre + QPoint(40, 0)}, Qt::ShiftModifier); }, Ky::TRACK_PAN, 7020,
         [&] {
             EXPECT_GT(origin().x, 0.0);
             EXPECT_NEAR(z().z, 1, 1e-12) << "moved, not turned";
             // No key event was sent in this case, so no release will follow. A move without
             // modifiers tells the platform layer that Shift is up, which the loop checks
             // afterwards.
             input.Move(centre, {});  // Shift let go
         }},
        {"pressing Shift during a rotation switches to pan at once", [&] { view->SetModelViewMatrix(ON_Xform(1.0)); },
         [&] {
             // A key event carries no mouse position, unlike the mouse events, so the pointer
             // itself is also placed where the drag starts.
             QCursor::setPos(input.Window()->mapToGlobal(centre));
             input.Move(centre, {});
             input.Press(centre, Qt::RightButton);
             // One pixel is enough to get the rotation going, so that the key press below meets a
             // drag in progress.
             input.Move(centre + QPoint(1, 0), Qt::RightButton);
             EXPECT_EQ(view->GetViewTrackMode(), Ky::TRACK_ROTATE);
             input.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
             noteDrag();
             // Taken after the switch to pan, so the small rotation before it is part of the
             // reference and only the 40 pixels of the pan are measured.
             before = view->GetModelViewMatrix();
             input.Move(centre + QPoint(41, 0), Qt::RightButton, Qt::ShiftModifier);
             input.Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
             input.Release(centre + QPoint(41, 0), Qt::RightButton);
         },
         Ky::TRACK_PAN, 7020,
         [&] {
             const ON_3dPoint moved = view->GetModelViewMatrix() * ON_3dPoint(0, 0, 0),
                              was = before * ON_3dPoint(0, 0, 0);
             EXPECT_GT(moved.x, was.x);
             EXPECT_NEAR(moved.y, was.y, 1e-12);
         }},
        {"a middle drag pans with Ctrl held",
         [&] {
             view->SetModelViewMatrix(ON_Xform(1.0));
             input.Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
         },
         [&] {
             drag(Qt::MiddleButton, {100, 100}, {{140, 100}}, Qt::ControlModifier);
         },
         Ky::TRACK_PAN, 7020,
         [&] {
             EXPECT_GT(origin().x, 0.0);
             EXPECT_NEAR(origin().y, 0.0, 1e-12);
             EXPECT_TRUE(view->IsViewTracked());
             input.Key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
         }},
        {"one wheel notch zooms by 2^0.2",
         [&] {
             view->SetModelViewMatrix(ON_Xform(1.0));
             scaleBefore = 1.0;
             view->SetScale(scaleBefore);
         },
         [&] {
             input.Wheel(centre, 120);
             noteDrag();
         },
         Ky::TRACK_NONE, 0, [&] { EXPECT_NEAR(view->GetScale(), scaleBefore * std::pow(2.0, 0.2), 1e-12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case may have forced. It has to happen before setUp, which sets the
        // mode for the bird view and view angle cases.
        view->forcedMode = -1;
        c.setUp();
        c.input();
        EXPECT_FALSE(view->IsNowViewTracking()) << "the drag ended with its button";
        // The wheel case tracks nothing, and its mode is not compared; that no drag cursor appears
        // is still checked.
        if (c.mode != Ky::TRACK_NONE) {
            EXPECT_EQ(modeDuringDrag, c.mode);
        }
        EXPECT_EQ(cursorDuringDrag, c.cursor);
        c.check();
        // GetKeyState is negative while a key is down. A modifier left behind by one case would
        // change the track mode of the next.
        EXPECT_GE(GetKeyState(VK_SHIFT), 0);
        EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    }
    view->forcedMode = -1;
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW)) << "the arrow after the last drag";

    // A capture widget takes a real click wherever it lands, even when it answers false; then the tool has it.
    auto tool = std::make_shared<LineTool>();
    view->SetCurrentTool(tool);
    auto capture = std::make_shared<TestWidget>(CRect(0, 0, 10, 10), Ky::vector4(1, 0, 0, 1), false);
    view->AddWidget(capture);
    view->SetCaptureWidget(capture);
    // The point is far from the widget's 10 x 10 pixels in the corner. Press and release are sent
    // as a pair so that no button stays held for the second click.
    input.Press({300, 250}, Qt::LeftButton);
    input.Release({300, 250}, Qt::LeftButton);
    EXPECT_EQ(capture->downs, 1);
    EXPECT_EQ(tool->leftDowns, 0);
    view->ReleaseCaptureWidget();
    input.Press({300, 250}, Qt::LeftButton);
    input.Release({300, 250}, Qt::LeftButton);
    EXPECT_EQ(capture->downs, 1);
    EXPECT_EQ(tool->leftDowns, 1);
    view->SetCurrentTool(nullptr);
}

// Yellow pixels of the focus cross.
int YellowPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Strong red and green with little blue. The grey background fails because its three
            // channels are equal.
            const QRgb c = image.pixel(x, y);
            n += Red(c) > 200 && Green(c) > 200 && Blue(c) < 80;
        }
    return n;
}

TEST(ViewChild, AWheelZoomShowsTheFocusCrossInOneFrame)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.OpenShownUnitBox();
    ASSERT_NE(view, nullptr);
    QtInput input(view);
    view->ChangeViewDirection(Ky::VIEW_FRONT);
    // The cross is drawn at this point of the model, so it has to be set before the wheel turns.
    // The origin is the centre of the box.
    view->SetFocusPoint(ON_3dPoint(0, 0, 0));
    ViewFixture::Paint(view);
    EXPECT_EQ(YellowPixels(ViewFixture::Grab(view, nullptr)), 0) << "no cross before the wheel";

    // The wheel's own repaint is the one frame with the cross.
    int frames = view->frames;
    // Nothing is painted by hand here: the wheel must ask for its frame itself, and the pumping
    // inside Grab lets it arrive. frames is used because it also counts a frame served from the
    // cache.
    input.Wheel({200, 150}, 120);
    const QImage zoomed = ViewFixture::Grab(view, "view-focus-cross");
    EXPECT_EQ(view->frames, frames + 1);
    const int cross = YellowPixels(zoomed);
    EXPECT_GT(cross, 100) << "a cross of size 20, five pixels wide";
    // Six pixels left of and six above the middle (200, 150), so the arm checked is a diagonal
    // one.
    const QRgb arm = zoomed.pixel(194, 144);
    EXPECT_TRUE(Red(arm) > 200 && Green(arm) > 200 && Blue(arm) < 80) << "on the cross through the focus point";
    ViewFixture::Paint(view);
    EXPECT_EQ(YellowPixels(ViewFixture::Grab(view, nullptr)), 0) << "gone in the next frame";

    // Without a focus point the request waits until one is set.
    view->ClearFocusPoint();
    // There is no point to draw the cross at, but the request is kept: the first paint after
    // SetFocusPoint shows it without another turn of the wheel, and the paint after that is
    // without it again.
    input.Wheel({200, 150}, -120);
    EXPECT_EQ(YellowPixels(ViewFixture::Grab(view, nullptr)), 0);
    view->SetFocusPoint(ON_3dPoint(0, 0, 0));
    ViewFixture::Paint(view);
    EXPECT_GT(YellowPixels(ViewFixture::Grab(view, nullptr)), 100);
    ViewFixture::Paint(view);
    EXPECT_EQ(YellowPixels(ViewFixture::Grab(view, nullptr)), 0);
    frames = view->frames;
    EXPECT_GT(frames, 0);
}

// A tool sending developer messages while the frame draws it.
class MessageTool : public Ky::KycTool {
public:
    explicit MessageTool(const KyRenderTest::MessageRecorder& recorder) : recorder(recorder) {}
    // A reference, so the recorder must live longer than the tool. In the test it is declared
    // first and is therefore destroyed last.
    const KyRenderTest::MessageRecorder& recorder;
    std::vector<std::size_t> shownWhileDrawing;
    int sends = 1;
    void OnDraw(Ky::KyvRenderingContext*) override
    {
        // Sends in the first frame only. Otherwise each repaint would send again, and the check
        // that the next frame shows nothing new could not be made.
        if (sends <= 0) return;
        --sends;
        Ky::KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(L"first"));
        Ky::KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(L"sent in a frame"));
        // Notes how many messages have been shown at this moment, inside the frame and after both
        // calls. It has to be 0, since a message box opened here would run in the middle of the
        // drawing.
        shownWhileDrawing.push_back(recorder.Texts().size());
    }
};

TEST(ViewChild, ADeveloperMessageSentInAFrameShowsOnceAfterIt)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    TestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    KyRenderTest::MessageRecorder recorder;
    auto tool = std::make_shared<MessageTool>(recorder);
    view->SetCurrentTool(tool);
    ViewFixture::Paint(view);
    // The held message appears after the frame has ended, when the messages are pumped.
    Pump(50);
    ASSERT_FALSE(tool->shownWhileDrawing.empty());
    EXPECT_EQ(tool->shownWhileDrawing.front(), 0u) << "held back while the frame draws";
    // Two were sent in the frame and one is shown: the later message replaces the one still
    // waiting.
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{L"sent in a frame"}) << "the later one, once";
    ViewFixture::Paint(view);
    EXPECT_EQ(recorder.Texts().size(), 1u) << "not again with the next frame";
    // Outside a frame a message shows at once.
    Ky::KyuDeveloperMessageBox::Instance().ShowMessageBox(CString(L"now"));
    EXPECT_EQ(recorder.Texts().back(), L"now");
    view->SetCurrentTool(nullptr);
}

// The ViewChild cases skip themselves unless IsChild is true. This suite is the other half: it
// runs in the parent and starts one child process for each name, so every case gets its own
// application state and GL context.
class ViewTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewTest, UnderX)
{
    // In a child this suite must do nothing, or the child would start children of its own.
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    // The name selects the one test to run, and the environment entry makes Qt use the xcb
    // platform, which the first case verifies. What the child printed is added to the message when
    // it fails.
    EXPECT_TRUE(RunChildTest(std::string("ViewChild.") + GetParam(), {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
}

// The names are plain strings and must match the ViewChild tests letter for letter. A new
// ViewChild test has to be entered here as well: without its name in the list no child is started
// for it, and in the parent it skips itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewTest,
    ::testing::Values("FrameCacheDrawsTheModelOnlyWhenItsKeyChanges", "ASkippedTextureAsksForOneMoreFrameThatShowsIt",
                      "ScreenLengthsInTheModelByProjection", "AClosedShellHidesThePartsInsideIt",
                      "PolicyZeroDrawsEveryPaint", "FailureTextStaysUntilAFrameDrawsTheModel",
                      "BoxFromDirectionSixShowsThreeLitFacesOverTheGradientWithTheTripodAndTheTool",
                      "CameraDirectionsFitAndProjector", "CameraDragsAndWheelZoom",
                      "ScreenLockImagesAndTheAllViewLocker", "AutoReleaseFramebuffersAndSharedResources",
                      "WidgetsFadeOrderRouteAndDraw", "OcclusionBranchesAgree",
                      "SilhouetteOfTheLiveViewEqualsTheViewInformationOverload",
                      "DragCursorsAreDrawnAndRegisteredForTheCoreLibrary",
                      "RealQtEventsDriveTheCameraTheTrackModesAndTheCursors", "AWheelZoomShowsTheFocusCrossInOneFrame",
                      "ADeveloperMessageSentInAFrameShowsOnceAfterIt"));

}  // namespace
