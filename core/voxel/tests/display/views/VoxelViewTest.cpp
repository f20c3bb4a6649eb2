// A voxel shape drawn as a volume in a 3D view under an X server: each case runs in a child process on Qt's xcb
// platform and the window is grabbed from the X server (saved as PNG in the build folder).
#include <GL/glew.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../../../../render/tests/RenderTestSupport.h"
#include "../../OctreeTestSupport.h"
#include "kyinteraction/KyvRasterImage3DSelectionPortion.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymOctree.h"
#include "kymodel/KymRasterImage3D.h"
#include "kyrender/KySliceTypes.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvView.h"
#include "kyrender/KywDocument.h"
#include "kyrender/VoxelPrimitiveQuantizer.h"
#include "kyrender/WindowsHelpers.h"
#include "kytest/MdiViewFrame.h"
#include "kytest/QtTest.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/KyvVoxelRenderer.h"
#include "kywin32/StringTable.h"

namespace {

using namespace KyRenderTest;

constexpr UINT IDR_VOXELVIEWTEST = 129;
const kywin32::StringResource kStrings[] = {{IDR_VOXELVIEWTEST, L"VoxelViewTest", L"VoxelViewTest"}};
KY_REGISTER_STRING_TABLE(kStrings);

class CVoxelViewTestApp : public CWinApp {
public:
    CVoxelViewTestApp() : CWinApp(L"VoxelViewTest") {}
};
CVoxelViewTestApp theApp;

boost::intrusive_ptr<Ky::KymModel>& TheModel()
{
    static boost::intrusive_ptr<Ky::KymModel> model;
    return model;
}

class VoxelTestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(VoxelTestChild)
};
IMPLEMENT_DYNCREATE(VoxelTestChild, CMDIChildWnd)

// Notes the ids of every portion the drawer is asked for; a voxel shape's hits are kept in a bare slice portion.
class RecordingDrawer : public Ky::KyvModelDrawer {
public:
    std::map<const Ky::KymShape*, std::vector<unsigned>> ids;
    Portion OnCreateShapeSelectionPortion(boost::intrusive_ptr<Ky::KymShape> shape, const std::vector<unsigned>& list,
                                          const Ky::KycPickFilter& filter) override
    {
        ids[shape.get()] = list;
        Portion portion = KyvModelDrawer::OnCreateShapeSelectionPortion(shape, list, filter);
        if (!portion && dynamic_cast<Ky::KymIVoxel*>(shape.get()))
            portion = std::make_shared<Ky::KyvRasterImage3DSelectionPortion>();
        return portion;
    }
};

class VoxelTestView : public Ky::KyvView {
    DECLARE_DYNCREATE(VoxelTestView)
public:
    Ky::KyvModelDrawer* OnCreateModelDrawer() override { return new RecordingDrawer; }
    RecordingDrawer& Drawer() const { return *static_cast<RecordingDrawer*>(GetModelDrawer()); }
};
IMPLEMENT_DYNCREATE(VoxelTestView, Ky::KyvView)

struct ViewFixture : KyTest::MdiViewFrame {
    ViewFixture()
        : MdiViewFrame(IDR_VOXELVIEWTEST, RUNTIME_CLASS(VoxelTestChild), RUNTIME_CLASS(VoxelTestView),
                       CRect(0, 0, 900, 800))
    {
        TheModel() = Ky::KymModel::CreateModel();
    }
    ~ViewFixture() { TheModel().reset(); }
    // A view of the test's model at 300 x 300.
    VoxelTestView* Open()
    {
        auto* view = OpenView<VoxelTestView>(TheModel());
        if (view) SizeViewClient(view, 300, 300, 0);
        return view;
    }
    static bool Exposed(Ky::KyvView* view)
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
    static QImage Shot(Ky::KyvView* view, const char* name)
    {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump(80);
        QWindow* hosted = view->KyHostedWindow();
        if (!hosted) return {};
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(hosted->winId()).toImage();
        // The name is joined as a QString: gcc 12 warns falsely (-Warray-bounds) on std::string's operator+ here.
        if (name) image.save(QStringLiteral(KY_TEST_BINARY_DIR "/") + QString::fromUtf8(name) + QStringLiteral(".png"));
        return image;
    }
};

bool Grey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) < 4 && std::abs(qGreen(c) - qBlue(c)) < 4;
}
bool Reddish(QRgb c)
{
    return qRed(c) > qGreen(c) + 30 && qRed(c) > qBlue(c) + 30;
}
bool Greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 30;
}
int CountGreenish(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Greenish(image.pixel(x, y));
    return n;
}
int CountReddish(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Reddish(image.pixel(x, y));
    return n;
}

// A 64^3 unsigned short sphere of one value (lit only at its surface), with segment 1 on the middle cube.
boost::intrusive_ptr<Ky::KymRasterImage3D> AddSphere(Ky::KymModel& model)
{
    constexpr std::size_t n = 64;
    auto body = model.Create<Ky::KymBody>();
    auto instance = model.Create<Ky::KymInstance>();
    instance->SetChildBody(body);
    model.GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
    auto image = model.Create<Ky::KymRasterImage3D>();
    image->SetOrigin(ON_3dPoint(-1, -1, -1));
    image->SetVectors(ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2));
    auto volume = Ky::MakeVoxel<unsigned short, 1>();
    volume->Resize({n, n, n});
    auto segments = Ky::MakeVoxel<unsigned char, 1>();
    segments->Resize({n, n, n});
    for (std::size_t z = 0; z < n; ++z)
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t x = 0; x < n; ++x) {
                const double c = n / 2.0;
                const double r = std::sqrt((x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c) +
                                           (z + 0.5 - c) * (z + 0.5 - c));
                volume->GetArray()[x][y][z] = r < 28 ? 30000 : 0;
                const bool cube = x >= 24 && x < 40 && y >= 24 && y < 40 && z >= 24 && z < 40;
                segments->GetArray()[x][y][z] = cube ? 1 : 0;
            }
    image->SetAnyVolumes(volume);
    image->SetAnySegments(segments);
    body->AddShape(image);
    return image;
}

}  // namespace

TEST(VoxelViewChild, VolumeFromDirectionSix)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto image = AddSphere(*TheModel());
    VoxelTestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    // The first frame sets the drawer up (its default tables); ours replace them afterwards.
    ViewFixture::Shot(view, nullptr);
    Ky::KyvModelDrawer& drawer = *view->GetModelDrawer();
    drawer.SetShowBoundingBox(false);
    drawer.SetVoxelLayerNum(256);
    // Opaque green voxels (value 0 not drawn); segment 0 shows the volume colour (code 141), the cube segment 1 is
    // hidden (code 40). The X server's copy of the window carries the frame's alpha too, so only opaque colours are
    // compared.
    Ky::KyvModelDrawer::ColorTable colors;
    colors.fill(ON_Color(0, 255, 0, 255));
    colors[0] = ON_Color(0, 0, 0, 0);
    drawer.SetVolumeColorTable(colors);
    Ky::KyvModelDrawer::ColorTable segmentColors;
    segmentColors.fill(ON_Color(255, 255, 255, 141));
    segmentColors[1] = ON_Color(255, 0, 0, 40);
    drawer.SetSegmentColorTable(segmentColors);
    view->SetAnimateTime(0);
    view->SetVisibleXYZAxis(false);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_ISO));

    const QImage shot = ViewFixture::Shot(view, "voxel-volume");
    ASSERT_EQ(shot.width(), 300);
    // The background's corners, the lit green disc round the middle.
    for (QPoint corner : {QPoint(2, 2), QPoint(297, 2), QPoint(2, 297), QPoint(297, 297)})
        EXPECT_TRUE(Grey(shot.pixel(corner)));
    EXPECT_TRUE(Greenish(shot.pixel(150, 150))) << std::hex << shot.pixel(150, 150);
    const int disc = CountGreenish(shot);
    EXPECT_GT(disc, 300 * 300 / 10);
    EXPECT_EQ(CountReddish(shot), 0);

    // Segment 0 hidden, segment 1 in its own colour (code 251): only the cube is left, red.
    segmentColors.fill(ON_Color(255, 255, 255, 40));
    segmentColors[1] = ON_Color(255, 0, 0, 251);
    drawer.SetSegmentColorTable(segmentColors);
    const QImage cubeOnly = ViewFixture::Shot(view, "voxel-volume-cube");
    EXPECT_TRUE(Reddish(cubeOnly.pixel(150, 150))) << std::hex << cubeOnly.pixel(150, 150);
    const int cube = CountReddish(cubeOnly);
    EXPECT_GT(cube, 1000);
    EXPECT_LT(cube, disc / 2);
    EXPECT_EQ(CountGreenish(cubeOnly), 0);

    // Back to the whole volume.
    segmentColors.fill(ON_Color(255, 255, 255, 141));
    drawer.SetSegmentColorTable(segmentColors);
    const QImage hidden = ViewFixture::Shot(view, "voxel-volume-hidden");
    EXPECT_GT(CountGreenish(hidden), disc * 9 / 10);

    // Box clipping to half of x.
    std::shared_ptr<Ky::KyvVoxelRenderer> renderer = drawer.GetModifiableVoxelRenderer(image);
    ASSERT_TRUE(renderer);
    const double lo[3] = {-1, -1, -1}, hi[3] = {32, -1, -1};
    renderer->SetBoxClippingData(lo, hi);
    const QImage halved = ViewFixture::Shot(view, "voxel-volume-halved");
    const int half = CountGreenish(halved);
    EXPECT_LT(half, CountGreenish(hidden) * 9 / 10);
    EXPECT_GT(half, CountGreenish(hidden) * 2 / 10);

    // A small octree beside the sphere (values not shown): its lines appear only when asked for.
    {
        auto body = TheModel()->Create<Ky::KymBody>();
        auto instance = TheModel()->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        TheModel()->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
        std::vector<float> field(64);
        for (std::size_t i = 0; i < field.size(); ++i) field[i] = float(i % 5);
        auto octree = TheModel()->Create<Ky::KymOctree>();
        octree->SetOctreeVoxel(KyOctreeTest::Param(0.5f), KyOctreeTest::OctantsOfField(field, 2));
        body->AddShape(octree);
    }
    auto quantizer = std::make_shared<Ky::VoxelPrimitiveQuantizerLinear>();
    quantizer->SetRange(ON_Interval(10.0, 20.0), false);
    drawer.SetVoxelQuantizer(quantizer);
    drawer.SetShowOctreeLines(false);
    const QImage noLines = ViewFixture::Shot(view, "voxel-volume-octree");
    drawer.SetShowOctreeLines(true);
    const QImage lines = ViewFixture::Shot(view, "voxel-volume-octree-lines");
    ASSERT_EQ(lines.size(), noLines.size());
    int changed = 0;
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            changed += (lines.pixel(x, y) & 0xffffff) != (noLines.pixel(x, y) & 0xffffff);
    EXPECT_GT(changed, 50);
    EXPECT_GT(CountGreenish(lines), half * 9 / 10);  // the sphere is still there
}

// The sphere cut through its middle, seen from the top: the axis slice shows the colour image with red and green
// edges; a free slice gets white outlines clipped to the box.
TEST(VoxelViewChild, SlicesFromTheTop)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    AddSphere(*TheModel());
    VoxelTestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Shot(view, nullptr);
    Ky::KyvModelDrawer& drawer = *view->GetModelDrawer();
    Ky::KyvModelDrawer::ColorTable colors;
    colors.fill(ON_Color(0, 255, 0, 255));
    colors[0] = ON_Color(0, 0, 255, 255);
    drawer.SetVolumeColorTable(colors);
    Ky::KyvModelDrawer::ColorTable segmentColors;
    segmentColors.fill(ON_Color(255, 255, 255, 141));
    drawer.SetSegmentColorTable(segmentColors);
    drawer.SetDrawSliceType(Ky::Slice::Type{0});
    drawer.SetDrawSliceRasterImage3DPlane(ON_Plane::World_xy, Ky::Slice::Axis{2});
    view->SetAnimateTime(0);
    view->SetVisibleXYZAxis(false);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));

    const QImage axis = ViewFixture::Shot(view, "voxel-slice-view");
    ASSERT_EQ(axis.width(), 300);
    EXPECT_TRUE(Greenish(axis.pixel(150, 150))) << std::hex << axis.pixel(150, 150);
    auto count = [](const QImage& image, auto&& test) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y));
        return n;
    };
    auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 40 && qGreen(c) < 40; };
    auto white = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
    // The disc of radius 28 of 32 voxels and the blue corners of the square around it.
    const int disc = CountGreenish(axis);
    const int corners = count(axis, blue);
    EXPECT_GT(disc, 1000);
    EXPECT_GT(corners, disc / 20);
    EXPECT_LT(corners, disc);
    EXPECT_GT(CountReddish(axis), 20);
    EXPECT_EQ(count(axis, white), 0);

    // A steep free slice: its outlines on the top and bottom faces lie inside the square, white.
    drawer.SetDrawSliceType(Ky::Slice::Type{1});
    ON_Plane tilted(ON_3dPoint(0, 0, 0), ON_3dVector(0, 2, 1));
    drawer.SetDrawSliceRasterImage3DPlane(tilted, Ky::Slice::Axis{3});
    const QImage free = ViewFixture::Shot(view, "voxel-slice-view-free");
    EXPECT_GT(count(free, white), 20);
    EXPECT_GT(CountGreenish(free), 1000);
}

// An octree over the box seen from the top, values in blue: its cell borders lie over the axis slice and the free
// slice when asked for, few over its big cells (x < 0), many over its single cells (x > 0).
TEST(VoxelViewChild, OctreeLinesOnSlices)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    {
        auto body = TheModel()->Create<Ky::KymBody>();
        auto instance = TheModel()->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        TheModel()->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
        // 8 cells a side over [-1, 1]^3: blocks of 4 x 4 x 4 cells where x < 0, single cells where x > 0.
        std::vector<float> field(512);
        for (std::size_t z = 0; z < 8; ++z)
            for (std::size_t y = 0; y < 8; ++y)
                for (std::size_t x = 0; x < 8; ++x)
                    field[x + 8 * (y + 8 * z)] =
                        x < 4 ? float(2 * (y / 4) + 4 * (z / 4)) : float(100 + x + 8 * y + 64 * z);
        Ky::Stored::OctreeParamter parameter;
        parameter.m_centerX = parameter.m_centerY = parameter.m_centerZ = 0.0f;
        parameter.m_sizeX = parameter.m_sizeY = parameter.m_sizeZ = 2.0f;
        auto octree = TheModel()->Create<Ky::KymOctree>();
        octree->SetOctreeVoxel(parameter, KyOctreeTest::OctantsOfField(field, 3));
        body->AddShape(octree);
    }
    VoxelTestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Shot(view, nullptr);
    Ky::KyvModelDrawer& drawer = *view->GetModelDrawer();
    Ky::KyvModelDrawer::ColorTable colors;
    colors.fill(ON_Color(0, 0, 255, 255));
    drawer.SetVolumeColorTable(colors);
    auto quantizer = std::make_shared<Ky::VoxelPrimitiveQuantizerLinear>();
    quantizer->SetRange(ON_Interval(0.0, 1000.0), false);
    drawer.SetVoxelQuantizer(quantizer);
    ON_Plane plane = ON_Plane::World_xy;
    plane.SetOrigin(ON_3dPoint(0, 0, 0.1));
    view->SetAnimateTime(0);
    view->SetVisibleXYZAxis(false);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));

    const struct {
        int type, axis;
        const char* name;
    } cases[] = {{0, 2, "voxel-slice-octree-lines"}, {1, 3, "voxel-slice-free-octree-lines"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drawer.SetDrawSliceType(Ky::Slice::Type{c.type});
        drawer.SetDrawSliceRasterImage3DPlane(plane, Ky::Slice::Axis{c.axis});
        drawer.SetShowOctreeLines(false);
        const QImage plain = ViewFixture::Shot(view, nullptr);
        EXPECT_EQ(plain.pixel(80, 80) & 0xffffff, 0x0000ffu) << std::hex << plain.pixel(80, 80);
        drawer.SetShowOctreeLines(true);
        const QImage lined = ViewFixture::Shot(view, c.name);
        ASSERT_EQ(lined.size(), plain.size());
        // The box spans pixels 8 to 292; a band around x = 0 holds the border between the halves.
        int left = 0, right = 0, dark = 0;
        for (int y = 12; y < 288; ++y)
            for (int x = 12; x < 288; ++x) {
                if ((lined.pixel(x, y) & 0xffffff) == (plain.pixel(x, y) & 0xffffff)) continue;
                if (qRed(lined.pixel(x, y)) < 30) ++dark;
                if (x < 144) ++left;
                if (x > 156) ++right;
            }
        EXPECT_GT(left, 50);
        EXPECT_GT(right, 5 * left);
        EXPECT_EQ(dark, 0);
    }
}

// Picks on the axis slice of the sphere from the top: the whole slice, or the cell under the pick, the same by the
// colour buffer and by GL selection (names twice the cell index, the colour buffer one id per triangle).
TEST(VoxelViewChild, SliceCellPicks)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto image = AddSphere(*TheModel());
    VoxelTestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Shot(view, nullptr);
    RecordingDrawer& drawer = view->Drawer();
    drawer.SetDrawSliceType(Ky::Slice::Type{0});
    drawer.SetDrawSliceRasterImage3DPlane(ON_Plane::World_xy, Ky::Slice::Axis{2});
    view->SetAnimateTime(0);
    view->SetVisibleXYZAxis(false);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));
    ViewFixture::Shot(view, nullptr);

    struct Case {
        CPoint at;
        unsigned cellX, cellY;
    };
    // The box fills the client rectangle but 8 pixels at each side: 284 pixels for 64 voxels, y up.
    for (const Case& c : {Case{CPoint(150, 150), 32, 32}, Case{CPoint(40, 260), 7, 7}, Case{CPoint(250, 60), 54, 52}}) {
        std::vector<unsigned> cells[2];
        for (bool glSelect : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << (glSelect ? " GL selection" : " colour"));
            Ky::KycPickFilter whole;
            std::vector<Ky::KyvSelectionInfo> out;
            drawer.ids.clear();
            ASSERT_TRUE(view->PickElements(CRect(c.at, CSize(1, 1)), &whole, out, true, glSelect));
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].GetElement().get(), image.get());
            EXPECT_TRUE(drawer.ids[image.get()].empty());

            Ky::KycPickFilter perCell;
            perCell.m_bVolumeSlice = true;
            out.clear();
            drawer.ids.clear();
            ASSERT_TRUE(view->PickElements(CRect(c.at, CSize(1, 1)), &perCell, out, true, glSelect));
            ASSERT_EQ(out.size(), 1u);
            const std::vector<unsigned>& ids = drawer.ids[image.get()];
            ASSERT_EQ(ids.size(), 1u);
            if (glSelect) {
                EXPECT_EQ(ids[0] % 2, 0u);
            }
            cells[glSelect].push_back(ids[0] / 2);
            // The portion holds the cell itself.
            auto portion = std::dynamic_pointer_cast<Ky::KyvRasterImage3DSelectionPortion>(out[0].GetPortion());
            ASSERT_TRUE(portion);
            EXPECT_EQ(portion->GetIds(), std::vector<unsigned>{ids[0] / 2});
            EXPECT_FALSE(portion->m_segmentTable);
            EXPECT_NEAR(portion->m_plane.Width(), 2.0, 1e-9);
            const unsigned x = ids[0] / 2 % 64, y = ids[0] / 2 / 64;
            EXPECT_LE(std::abs(int(x) - int(c.cellX)), 1) << x;
            EXPECT_LE(std::abs(int(y) - int(c.cellY)), 1) << y;
        }
        EXPECT_EQ(cells[0], cells[1]);
    }
    // Segment picks over the cube: GL selection names the segment by twice its first cell, the colour buffer gives
    // the triangle under the pick; both cells lie in segment 1.
    drawer.SetSegmentColorTable([] {
        Ky::KyvModelDrawer::ColorTable plain;
        plain.fill(ON_Color(255, 255, 255, 141));
        return plain;
    }());
    for (bool glSelect : {false, true}) {
        SCOPED_TRACE(glSelect ? "GL selection" : "colour");
        Ky::KycPickFilter perSegment;
        perSegment.m_bVolumeSlicePart = true;
        std::vector<Ky::KyvSelectionInfo> out;
        drawer.ids.clear();
        ASSERT_TRUE(view->PickElements(CRect(CPoint(150, 150), CSize(1, 1)), &perSegment, out, true, glSelect));
        const std::vector<unsigned>& ids = drawer.ids[image.get()];
        ASSERT_EQ(ids.size(), 1u);
        const unsigned cell = ids[0] / 2, x = cell % 64, y = cell / 64;
        EXPECT_TRUE(x >= 24 && x < 40 && y >= 24 && y < 40) << x << "," << y;
        if (glSelect) {
            EXPECT_EQ(ids[0] % 2, 0u);
        }
        // Either way the portion is segment 1 with the slice's segment table.
        ASSERT_EQ(out.size(), 1u);
        auto portion = std::dynamic_pointer_cast<Ky::KyvRasterImage3DSelectionPortion>(out[0].GetPortion());
        ASSERT_TRUE(portion);
        EXPECT_EQ(portion->GetIds(), std::vector<unsigned>{1});
        ASSERT_TRUE(portion->m_segmentTable);
        EXPECT_EQ(portion->m_segmentTable->m_segments.size(), 2u);
    }
}

// Highlights on the axis slice seen from the top: a cell portion outlines its cells only, no portion the whole slice.
TEST(VoxelViewChild, SliceHighlights)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    auto image = AddSphere(*TheModel());
    VoxelTestView* view = fx.Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ViewFixture::Exposed(view));
    ViewFixture::Shot(view, nullptr);
    Ky::KyvModelDrawer& drawer = *view->GetModelDrawer();
    drawer.SetDrawSliceType(Ky::Slice::Type{0});
    drawer.SetDrawSliceRasterImage3DPlane(ON_Plane::World_xy, Ky::Slice::Axis{2});
    view->SetAnimateTime(0);
    view->SetVisibleXYZAxis(false);
    ASSERT_TRUE(view->ChangeViewDirection(Ky::VIEW_TOP));
    ViewFixture::Shot(view, "voxel-slice-highlight-base");

    auto* rc = view->GetWindowRenderingContext();
    // The magenta pixels of the highlight alone, as (count, bounding rectangle) in GL window pixels.
    auto highlight = [&](std::shared_ptr<Ky::KyvSelectionPortion> portion) {
        Ky::KyvSelectionInfo info;
        info.SetElement(image, [](boost::intrusive_ptr<Ky::KymShape> s) { return s->GetChangedCount(); });
        info.SetPortion(std::move(portion));
        auto dc = Ky::GetAutoReleaseDC(view);
        EXPECT_TRUE(rc->BeginDraw(dc.get(), true));
        ON_Xform modelView, projection;
        double n, f;
        view->GetProjector(modelView, projection, n, f, nullptr);
        rc->SetupMatrix(modelView, projection, CRect(0, 0, 300, 300), nullptr);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->DrawSelectedElement(info, ON_Color(255, 0, 255, 255), rc, false, true);
        std::vector<unsigned char> px(300 * 300 * 4);
        glReadPixels(0, 0, 300, 300, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        rc->EndDraw(nullptr, false);
        int count = 0;
        QRect box;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const unsigned char* p = &px[std::size_t(y * 300 + x) * 4];
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) {
                    ++count;
                    box |= QRect(x, y, 1, 1);
                }
            }
        return std::make_pair(count, box);
    };
    // Cell (32, 32) lies over pixels 150 to 154 both ways; cell 4095, the last, in the top right corner.
    auto cells = std::make_shared<Ky::KyvRasterImage3DSelectionPortion>();
    cells->SetIds({32 * 64 + 32, 4095});
    const auto [outlined, around] = highlight(cells);
    EXPECT_GT(outlined, 8);
    EXPECT_LT(outlined, 80);
    EXPECT_GE(around.left(), 147);
    EXPECT_LE(around.top(), 157);
    EXPECT_GE(around.right(), 287);
    EXPECT_LE(around.right(), 293);
    EXPECT_GE(around.bottom(), 287);
    // Cells past the slice are not drawn, the tile drawing would refuse them.
    cells->SetIds({64 * 64 + 10});
    EXPECT_EQ(highlight(cells).first, 0);
    const auto [whole, all] = highlight(nullptr);
    EXPECT_GT(whole, 270 * 270);
}

// Two windows onto one document, the second drawing with the first one's drawer and GL objects: after the volume
// (drawn in the views of each case) the slice from the top is drawn by both, several frames each in turn. The
// volume's program goes with its cache in whichever view draws the first slice.
TEST(VoxelViewChild, SharedDrawerSlicesInTurn)
{
    if (!IsChild()) GTEST_SKIP() << "runs in a child process";
    ViewFixture fx;
    AddSphere(*TheModel());
    CDocument* document = nullptr;
    VoxelTestView* first = fx.OpenView<VoxelTestView>(TheModel(), &document);
    ASSERT_NE(first, nullptr);
    CFrameWnd* frame = fx.docTemplate->CreateNewFrame(document, nullptr);
    ASSERT_NE(frame, nullptr);
    Ky::KyvView* second = nullptr;
    POSITION pos = document->GetFirstViewPosition();
    while (pos)
        if (CView* v = document->GetNextView(pos); v != first) second = static_cast<Ky::KyvView*>(v);
    ASSERT_NE(second, nullptr);
    second->ShareGLResource(first);
    fx.docTemplate->InitialUpdateFrame(frame, document);
    ASSERT_EQ(second->GetModelDrawer(), first->GetModelDrawer());
    Ky::KyvModelDrawer& drawer = *first->GetModelDrawer();
    // The first frames draw the slice: each case makes its volume anew.
    drawer.SetDrawSliceType(Ky::Slice::Type{0});
    drawer.SetDrawSliceRasterImage3DPlane(ON_Plane::World_xy, Ky::Slice::Axis{2});
    Ky::KyvView* const views[2] = {first, second};
    const char* const names[2] = {"voxel-shared-slice-1", "voxel-shared-slice-2"};
    for (Ky::KyvView* v : views) {
        SizeViewClient(v, 120, 120, 0);
        ASSERT_TRUE(ViewFixture::Exposed(v));
        ViewFixture::Shot(v, nullptr);
        v->SetAnimateTime(0);
        v->SetVisibleXYZAxis(false);
        ASSERT_TRUE(v->ChangeViewDirection(Ky::VIEW_TOP));
    }
    drawer.SetVoxelLayerNum(16);
    Ky::KyvModelDrawer::ColorTable colors;
    colors.fill(ON_Color(0, 255, 0, 255));
    colors[0] = ON_Color(0, 0, 255, 255);
    drawer.SetVolumeColorTable(colors);
    Ky::KyvModelDrawer::ColorTable segmentColors;
    segmentColors.fill(ON_Color(255, 255, 255, 141));
    drawer.SetSegmentColorTable(segmentColors);

    auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 40 && qGreen(c) < 40; };
    const struct Case {
        const char* name;
        std::vector<int> volume;  // the views that draw the volume, in order
        int firstSlice;           // the view that draws the first slice
    } cases[] = {
        {"volume in the first view, the first slice in the second", {0}, 1},
        {"volume in both, the first slice in the first", {0, 1}, 0},
        {"volume in both, the first slice in the second", {1, 0}, 1},
        {"volume in the second view, the first slice in the first", {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawer.SetDrawSliceType(Ky::Slice::Type{2});
        for (int v : c.volume) ViewFixture::Shot(views[v], nullptr);
        drawer.SetDrawSliceType(Ky::Slice::Type{0});
        for (int frame = 0; frame < 6; ++frame) {
            const int v = (c.firstSlice + frame) % 2;
            const QImage shot = ViewFixture::Shot(views[v], frame < 2 ? names[v] : nullptr);
            ASSERT_EQ(shot.width(), 120) << "view " << v << " frame " << frame;
            EXPECT_TRUE(Greenish(shot.pixel(60, 60)))
                << "view " << v << " frame " << frame << std::hex << " " << shot.pixel(60, 60);
            // The disc of radius 28 of 32 voxels inside the blue square.
            int corners = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) corners += blue(shot.pixel(x, y));
            const int disc = CountGreenish(shot);
            EXPECT_GT(disc, 120 * 120 / 5) << "view " << v << " frame " << frame;
            EXPECT_GT(corners, disc / 20) << "view " << v << " frame " << frame;
            EXPECT_LT(corners, disc) << "view " << v << " frame " << frame;
        }
    }
}

TEST(VoxelView, UnderX)
{
    if (IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    for (const char* child : {"VoxelViewChild.VolumeFromDirectionSix", "VoxelViewChild.SlicesFromTheTop",
                              "VoxelViewChild.OctreeLinesOnSlices", "VoxelViewChild.SliceCellPicks",
                              "VoxelViewChild.SliceHighlights", "VoxelViewChild.SharedDrawerSlicesInTurn"})
        EXPECT_TRUE(RunChildTest(child, {{"QT_QPA_PLATFORM", "xcb"}}, &result))
            << child << result.output << result.errors;
}
