// Point sets, B-rep bodies, line sets, polylines and annotations drawn by the model drawer in the ordinary
// frame, read back from the DIB.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "DrawerTestSupport.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/XformBuilders.h"
#include "kymodel/KymAnnotation.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymPointSetGrid.h"
#include "kymodel/KymPolyline.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymVertex.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/ShapeDowncast.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/KyaMeshFace.h"
#include "kytest/SolidBodies.h"
#include "kytest/TestData.h"

namespace {

using namespace KyRenderTest;
using boost::intrusive_ptr;
using Ky::KyvModelDrawer;

// Pi / 12, that is 15 degrees in radians. The box and the gearbox are tessellated with the same
// angle.
constexpr double kCreaseAngle = 0.2617993877991494;
// Goes both into Tessellate and into the ProxyMeshMapKey under which the resulting mesh is added
// to the body; the one constant keeps the two equal.
constexpr double kProxyKey = 8.0;

int Channel(std::uint32_t rgb, int shift)
{
    // The shift binds tighter than the mask, so the byte is moved down first: 0x800000 with shift
    // 16 gives 0x80 = 128. Red sits at shift 16, green at 8, blue at 0.
    return int(rgb >> shift & 0xFF);
}

// Fixture that draws a small model into the 64 x 64 DIB. The view set by Frame spans -2 to 2 on
// both axes, so one unit is 16 pixels, and the pixel numbers in the tests follow from that scale:
// x = 1 lies at (1 + 2) * 16 = 48. Rows count from the bottom unless Screen is used.
class ShapeDrawingTest : public DrawerTest {
protected:
    // One frame over a cleared background of the given grey.
    void Frame(float grey, const std::function<void()>& inFrame = {})
    {
        // A failed ASSERT leaves only this helper; the calling test goes on and reads whatever the
        // DIB already holds.
        ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_context->SetupMatrix(m_modelView, Ky::OrthoMatrix(-2, 2, -2, 2, -10, 10), CRect(0, 0, kFrame, kFrame),
                               nullptr);
        m_context->SetupDefaultLight();
        m_drawer->Draw(m_model, m_context.get(), nullptr);
        // Read before inFrame runs, so an error raised by the callback is not charged to the
        // set-up or the draw.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The callback runs after the draw but before EndDraw, while GL can still be queried;
        // tests use it to see the state the drawer leaves behind.
        if (inFrame) inFrame();
        EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    }
    // How many pixels of the rectangle [x0, x1) x [y0, y1) (rows from the bottom) have the colour.
    int CountIn(int x0, int y0, int x1, int y1, std::uint32_t rgb) const
    {
        int n = 0;
        // A pixel counts only if all three channels match, so shaded or blended pixels drop out.
        // The bounds are not clamped here; callers keep them within 0 and kFrame.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += m_target->Rgb(x, y) == rgb;
        return n;
    }
    // Window pixel (x, y) counted from the top row, as the screen functions count.
    std::uint32_t Screen(int x, int y) const { return m_target->Rgb(x, kFrame - 1 - y); }

    // The shape colour is blue while the tests give their points red or white and the segment
    // green, so a blue pixel means the drawer fell back to the shape colour. Colours and segments
    // may be left empty.
    intrusive_ptr<Ky::KymPointSet> AddPoints(const std::vector<ON_3fPoint>& points,
                                             const std::vector<ON_Color>& colours = {},
                                             const std::vector<unsigned short>& segments = {})
    {
        auto set = m_model->Create<Ky::KymPointSet>();
        set->GetModifiablePoints() = points;
        set->GetModifiableColors() = colours;
        set->GetModifiableSegments() = segments;
        set->SetColor(ON_Color(0, 0, 255, 255));
        AddBody()->AddShape(set);
        return set;
    }
    // Null when the set has no display cache or one of another type, so callers check the result
    // before using it.
    KyvModelDrawer::PointSetDisplayCache* PointCache(const Ky::KymPointSet& set)
    {
        return dynamic_cast<KyvModelDrawer::PointSetDisplayCache*>(m_drawer->FindLinkedDisplayCache(&set));
    }
};

// The segment codes of a point set with one segment number: each point's own colours, hidden, the shape colour,
// the segment colour with each point's alpha.
TEST_F(ShapeDrawingTest, PointSetSegmentCodes)
{
    struct Case {
        int code;
        bool colours;
        std::uint32_t middle;  // the middle point, of alpha 128 in its own colours
    };
    // The expected values are blends over the black background: 255 * 128 / 255 = 128 = 0x80 in
    // the red or the green byte. Black means the set stayed hidden, 0x0000FF that the opaque shape
    // colour was used.
    const Case cases[] = {
        {141, true, 0x800000},  // own colours: red at alpha 128
        {141, false, 0x0000FF}, {150, true, 0x000000},
        {40, true, 0x000000},   {40, false, 0x0000FF},  // no colours: the shape colour
        {251, true, 0x008000},                          // the segment's green with the point's alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh model for each case keeps the points of the case before out of the picture,
        // while the drawer and the context are reused.
        m_model = Ky::KymModel::CreateModel();
        KyvModelDrawer::ColorTable table{};
        // The alpha byte of a table entry carries the segment code. Entry 1 is the one that the
        // points' segment number 1 selects.
        table[1] = ON_Color(0, 255, 0, c.code);
        m_drawer->SetSegmentColorTable(table);
        m_drawer->SetPointSetSize(3.0);
        // Three points in pixel row 32, whose centre is 32.5 / 16 - 2 = 0.03125. Only the middle
        // one gets alpha 128, which shows that alpha is taken point by point.
        const std::vector<ON_3fPoint> points{
            {float(Centre(16)), 0.03125f, 0}, {float(Centre(32)), 0.03125f, 0}, {float(Centre(48)), 0.03125f, 0}};
        std::vector<ON_Color> colours;
        if (c.colours) colours = {ON_Color(255, 0, 0, 255), ON_Color(255, 0, 0, 128), ON_Color(255, 0, 0, 255)};
        // One segment number for three points: it has to hold for the whole set.
        AddPoints(points, colours, {1});
        Frame(0.0f);
        const std::uint32_t got = m_target->Rgb(32, 32);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(got, shift), Channel(c.middle, shift), 2) << std::hex << got;
        // At size 3 the middle point covers columns 31 to 33, so its neighbour pixel must show the
        // same colour.
        EXPECT_EQ(m_target->Rgb(33, 32), got);
    }
}

TEST_F(ShapeDrawingTest, TransparentPointSetIsNotDrawnAndSizesRoundUp)
{
    // All alphas 0 and no segments: nothing, not even the shape colour.
    AddPoints({{float(Centre(32)), float(Centre(32)), 0}}, {ON_Color(255, 255, 255, 0)});
    Frame(0.0f);
    // All 64 * 64 = 4096 pixels must still be black, so even a single pixel in the blue shape
    // colour would fail this.
    EXPECT_EQ(m_target->Count(0x000000), kFrame * kFrame);

    struct Case {
        double size;
        int pixels;
    };
    // Sizes go up to the next whole pixel, with one pixel as the least: 0 still draws 1 pixel, and
    // 2.3 becomes 3 and fills 3 * 3 = 9.
    for (const Case c : {Case{0.0, 1}, Case{2.3, 9}, Case{1.0, 1}}) {
        SCOPED_TRACE(c.size);
        m_model = Ky::KymModel::CreateModel();
        m_drawer->SetPointSetSize(c.size);
        AddPoints({{float(Centre(32)), float(Centre(32)), 0}}, {ON_Color(255, 255, 255, 255)});
        Frame(0.0f, [&] {
            // The drawer has to put back what it changed for the points. Lighting is asked for
            // twice because the context keeps its own flag beside GL's, and the two could differ.
            float size = 0;
            glGetFloatv(GL_POINT_SIZE, &size);
            EXPECT_EQ(size, 1.0f);
            EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            EXPECT_TRUE(m_context->IsEnabledLighting());
        });
        EXPECT_EQ(m_target->Count(0xFFFFFF), c.pixels);
    }
}

// The same one-point grid is drawn first as a plain point, one pixel, and then as a cell spanned
// by its three axes.
TEST_F(ShapeDrawingTest, PointSetGridAsCells)
{
    auto grid = m_model->Create<Ky::KymPointSetGrid>();
    grid->GetModifiablePoints() = {{float(Centre(32)), float(Centre(32)), 0}};
    grid->GetModifiableColors() = {ON_Color(255, 255, 255, 255)};
    grid->SetGridAxis({ON_3dVector(0.5, 0, 0), ON_3dVector(0, 0.5, 0), ON_3dVector(0, 0, 0.5)});
    AddBody()->AddShape(grid);
    m_drawer->SetDrawPointSetGridAsVoxel(false);
    Frame(0.0f);
    EXPECT_EQ(m_target->Count(0xFFFFFF), 1);
    m_drawer->SetDrawPointSetGridAsVoxel(true);
    // With the caches gone, the second frame has to build its geometry anew in the cell mode.
    m_drawer->DestroyAllDisplayCaches();
    Frame(0.0f);
    // A cell of half a unit each way is 8 pixels wide, lit or not.
    const int lit = kFrame * kFrame - m_target->Count(0x000000);
    // Half a unit is 8 pixels, so about 64 are expected; 7 * 7 = 49 and 10 * 10 = 100 leave room
    // for one or two pixels per side at the borders.
    EXPECT_GE(lit, 49);
    EXPECT_LE(lit, 100);
}

// The point cache holds a normal array only while normal vectors are not shown. Each switch must
// therefore rebuild the chunks, and the test checks both the cache and the pixels after every
// change.
TEST_F(ShapeDrawingTest, SwitchingNormalVectorsReuploadsThePoints)
{
    auto set = AddPoints({{float(Centre(20)), float(Centre(32)), 0}}, {ON_Color(255, 255, 255, 255)});
    set->GetModifiableNormals() = {ON_3fVector(1, 0, 0)};
    m_drawer->SetPointSetNormalSize(0.5);
    Frame(0.0f);
    auto* cache = PointCache(*set);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(cache->normals);
    EXPECT_TRUE(cache->chunkHolders[0].GetHeader().Find(GL_NORMAL_ARRAY));
    // The normal points along +x and is 0.5 long, 8 pixels, so its line would run from column 20
    // to 28. Column 26 lies on it but well clear of the point itself.
    EXPECT_EQ(m_target->Rgb(26, 32), 0x000000u);

    m_drawer->SetShowNormalVectors(true);
    Frame(0.0f);
    // Looked up again after each frame, since a pointer from before the redraw may no longer be
    // the current cache.
    cache = PointCache(*set);
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->normals);
    EXPECT_FALSE(cache->chunkHolders[0].GetHeader().Find(GL_NORMAL_ARRAY));
    EXPECT_FALSE(cache->normalLineHolders.empty());
    // The normal line, half a unit long, to the right of the point.
    EXPECT_EQ(m_target->Rgb(26, 32), 0xFFFFFFu);

    m_drawer->SetShowNormalVectors(false);
    Frame(0.0f);
    cache = PointCache(*set);
    EXPECT_TRUE(cache->normals);
    EXPECT_TRUE(cache->chunkHolders[0].GetHeader().Find(GL_NORMAL_ARRAY));
    EXPECT_EQ(m_target->Rgb(26, 32), 0x000000u);
}

// Adds a box from -1 to 1 on each axis, which fills pixels 16 to 48 of the frame. Edges are
// yellow, vertices magenta and surfaces white, so a pixel's colour tells which kind of shape drew
// it.
class BrepDrawingTest : public ShapeDrawingTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the box is built in m_model.
        ShapeDrawingTest::SetUp();
        m_solid = KyTest::MakeBoxSolid(*m_model, ON_3dPoint(-1, -1, -1), ON_3dVector(2, 2, 2));
        AddInstance(m_solid.body, boost::none);
        for (const auto& edge : Shapes<Ky::KymEdge>()) edge->SetColor(ON_Color(255, 255, 0, 255));
        for (const auto& vertex : Shapes<Ky::KymVertex>()) vertex->SetColor(ON_Color(255, 0, 255, 255));
        // The colour is put on the surface, not on the face itself.
        for (const auto& face : Shapes<Ky::KymFace>()) face->GetSurface()->SetColor(ON_Color(255, 255, 255, 255));
    }
    // Tessellates the box and attaches the mesh as its proxy. The tolerance 0.05 appears in the
    // call and in the map key and must be changed in both together.
    intrusive_ptr<Ky::KymMesh> Tessellate()
    {
        auto mesh = m_solid.body->Tessellate(0.05, kCreaseAngle, kProxyKey, nullptr);
        EXPECT_TRUE(mesh);
        m_solid.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.05, kProxyKey), mesh);
        return mesh;
    }
    // The body's faces, or the edges and vertices met through their loops, each once.
    template <class T>
    std::vector<intrusive_ptr<T>> Shapes() const
    {
        std::vector<intrusive_ptr<Ky::KymShape>> all;
        auto add = [&](intrusive_ptr<Ky::KymShape> s) {
            // Neighbouring faces share their edges, and edges their vertices, so the same pointer
            // turns up several times: the 12 edges of a box are met 24 times. The search drops
            // repeats, and missing vertices are skipped as null.
            if (s && std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
        };
        for (const auto& shape : m_solid.body->GetShapes()) {
            add(shape);
            if (auto face = Ky::ShapeDowncast<Ky::KymFace>(shape))
                for (const auto& loop : face->GetLoops())
                    for (const auto& tedge : loop->GetTEdges())
                        if (auto edge = tedge->GetEdge()) {
                            add(edge);
                            add(edge->GetVertex(0));
                            add(edge->GetVertex(1));
                        }
        }
        // Everything is gathered first and filtered by type here, so one walk serves faces, edges
        // and vertices alike.
        std::vector<intrusive_ptr<T>> out;
        for (const auto& shape : all)
            if (auto p = Ky::ShapeDowncast<T>(shape)) out.push_back(p);
        return out;
    }
    KyTest::SolidBody m_solid;
};

TEST_F(BrepDrawingTest, FacesAndEdgesFromTheProxyMesh)
{
    auto proxy = Tessellate();
    const auto* bodyMesh = dynamic_cast<const Ky::KyaMeshBody*>(proxy->GetPrimitive().get());
    ASSERT_TRUE(bodyMesh);
    m_drawer->SetShowVertex(true);
    // Counted by GL: every triangle of every face and every polyline segment of every edge, each once.
    GLuint query = 0;
    GLuint primitives = 0;
    Frame(0.0f, [&] {});
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    m_context->SetupMatrix(m_modelView, Ky::OrthoMatrix(-2, 2, -2, 2, -10, 10), CRect(0, 0, kFrame, kFrame), nullptr);
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    m_drawer->Draw(m_model, m_context.get(), nullptr);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    // Waits until the count is available, and therefore has to come before EndDraw.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    m_context->EndDraw(m_target->Dc(), false);
    std::size_t expected = 0;
    for (const auto& face : Shapes<Ky::KymFace>()) {
        const auto faceMesh = bodyMesh->GetTessellatedFace(face);
        ASSERT_TRUE(faceMesh);
        expected += faceMesh->GetVertexIndexArray()->size();
    }
    const auto edges = Shapes<Ky::KymEdge>();
    ASSERT_EQ(edges.size(), 12u);
    for (const auto& edge : edges) {
        auto* cache = m_drawer->FindLinkedDisplayCache(edge.get());
        ASSERT_TRUE(cache);
        // The edge's points are the tessellation's, as many as its first face's list.
        const auto* tedge = edge->GetTEdges().front();
        const auto list = bodyMesh->GetTessellatedFace(tedge->GetLoop()->GetFace())->GetTessellatedEdge(edge);
        ASSERT_TRUE(list);
        EXPECT_EQ(cache->geometry.GetHeader().GetElementCount(), list->size());
        // A polyline of n points has n - 1 segments; a straight edge with 2 points adds 1.
        expected += list->size() - 1;
    }
    // Each vertex is one point primitive, 8 for the box. With two triangles per face and two
    // points per edge the sum would be 12 + 12 + 8 = 32.
    expected += Shapes<Ky::KymVertex>().size();
    EXPECT_EQ(primitives, expected);

    // Shaded faces, yellow edges at the rim, magenta vertices of size 7 at the corners.
    Frame(0.0f);
    const std::uint32_t middle = At(0.5, 0.5);
    EXPECT_NE(middle, 0u);
    EXPECT_NE(middle, 0xFFFF00u);
    // The top rim, y = 1, falls on row 48; rows 46 to 49 allow for rounding.
    EXPECT_GE(CountIn(32, 46, 33, 50, 0xFFFF00u), 1);
    // The corner (1, 1) maps to pixel (48, 48). A point of size 7 has at most 7 * 7 = 49 pixels,
    // some of which other shapes may cover.
    const int magenta = CountIn(40, 40, 58, 58, 0xFF00FFu);
    EXPECT_GE(magenta, 30);
    EXPECT_LE(magenta, 49);
    // Equal counts in the wide and the narrow window mean that no magenta lies outside the 9 x 9
    // pixels around the corner.
    EXPECT_EQ(CountIn(40, 40, 58, 58, 0xFF00FFu) - CountIn(44, 44, 53, 53, 0xFF00FFu), 0);
}

TEST_F(BrepDrawingTest, WithoutProxyMeshFacesAreIsoCurvesAtAThirdOfTheirAlpha)
{
    Frame(0.0f);
    // Surface white at alpha 255 / 3 = 85 over black, brighter where a back face's curve lies under a front one.
    int grey = 0;
    // Columns and rows 18 to 45 stay inside the rim at 16 and 48. One curve gives grey 85; a
    // second one over it gives 85 + 85 * 170 / 255 = 142, still below the limit of 150.
    for (int y = 18; y < 46; ++y)
        for (int x = 18; x < 46; ++x) {
            const std::uint32_t c = m_target->Rgb(x, y);
            const int r = Channel(c, 16);
            grey += c != 0 && Channel(c, 8) == r && Channel(c, 0) == r && r >= 80 && r <= 150;
        }
    // Enough for three curves running the full 28 pixels across.
    EXPECT_GE(grey, 3 * 28);
    EXPECT_EQ(At(0.15, 0.15), 0u);
    // The edges are their curves in their own colour (the rim's iso-curves over them).
    int rim = 0;
    for (int y = 46; y < 50; ++y) {
        const std::uint32_t c = m_target->Rgb(32, y);
        // White blended over the yellow edge leaves red and green at 255 and lifts blue to 85, or
        // to 142 for two layers, hence the limit of 160. Exactly one row may match, as the edge is
        // one pixel thick.
        rim += Channel(c, 16) == 255 && Channel(c, 8) == 255 && Channel(c, 0) < 160;
    }
    EXPECT_EQ(rim, 1);
}

// A proxy mesh that exists but is hidden suppresses the shaded faces without bringing back the
// iso-curves: there must be no pixel of their grey, 0x55 = 85.
TEST_F(BrepDrawingTest, HiddenProxyMeshDrawsOnlyTheEdges)
{
    auto proxy = Tessellate();
    proxy->SetVisible(false);
    Frame(0.0f);
    EXPECT_EQ(At(0.5, 0.5), 0u);
    EXPECT_EQ(At(0.1, 0.1), 0u);
    EXPECT_GE(CountIn(32, 46, 33, 50, 0xFFFF00u), 1);
    EXPECT_EQ(m_target->Count(0x555555), 0);
}

TEST_F(ShapeDrawingTest, GearboxFromAbove)
{
    KY_REQUIRE_TESTDATA(gearbox, "3dm/samples/gearbox-v4.3dm");
    Ky::KyxRhinoIO reader(0.01, false, false, false, false);
    reader.Import(gearbox.wstring().c_str(), m_model, nullptr, nullptr);
    int bodies = 0, tessellated = 0;
    // Held in a std::function so that the lambda can call itself for nested assemblies. Bodies are
    // counted per instance: one reached through two instances is tessellated and counted twice.
    std::function<void(const intrusive_ptr<Ky::KymInstance>&)> walk = [&](const intrusive_ptr<Ky::KymInstance>& i) {
        if (auto body = i->GetChildBody()) {
            ++bodies;
            // A body that yields no mesh gets no proxy and is missing from the second count only.
            if (auto mesh = body->Tessellate(0.5, kCreaseAngle, kProxyKey, nullptr)) {
                body->AddProxyMesh(Ky::ProxyMeshMapKey(0.5, kProxyKey), mesh);
                ++tessellated;
            }
        } else if (auto assembly = i->GetChildAssembly()) {
            for (const auto& child : assembly->GetChildInstances()) walk(child);
        }
    };
    walk(m_model->GetRootInstance());
    EXPECT_GE(bodies, 20);
    EXPECT_GE(tessellated, 20);
    ASSERT_TRUE(m_context->BeginDraw(m_target->Dc(), false));
    m_context->SetupMatrix(ON_Xform(1.0), Ky::OrthoMatrix(-20, 220, -60, 180, -500, 500), CRect(0, 0, kFrame, kFrame),
                           nullptr);
    m_context->SetupDefaultLight();
    EXPECT_NO_THROW(m_drawer->Draw(m_model, m_context.get(), nullptr));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(m_context->EndDraw(m_target->Dc(), false));
    // The housing covers its 200 x 120 footprint: 240 units over 64 pixels.
    auto px = [](double v, double lo) { return static_cast<int>((v - lo) / 240.0 * kFrame); };
    int empty = 0;
    for (int y = px(5, -60); y < px(115, -60); ++y)
        for (int x = px(5, -20); x < px(195, -20); ++x) empty += m_target->Rgb(x, y) == 0;
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(m_target->Rgb(1, 1), 0u);
}

TEST_F(ShapeDrawingTest, LineSetsWithEndColorsWidthsAndTerminals)
{
    auto lines = m_model->Create<Ky::KymLineSet>();
    const double y = Centre(32);
    lines->SetLines({ON_Line(ON_3dPoint(Centre(8), y, 0), ON_3dPoint(Centre(40), y, 0))});
    // One pair of colours per line, for its start and its end, blended in between. One pixel in
    // from an end, 1 / 32 of the way, the end's own channel is still about 247.
    lines->SetColors({{ON_Color(255, 0, 0, 255), ON_Color(0, 0, 255, 255)}});
    lines->SetLineWidth(4.0f);
    AddBody()->AddShape(lines);
    Frame(0.0f, [&] {
        float width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f);
    });
    const std::uint32_t left = m_target->Rgb(9, 32), right = m_target->Rgb(39, 32);
    EXPECT_GT(Channel(left, 16), 200);
    EXPECT_GT(Channel(right, 0), 200);
    int thick = 0;
    for (int row = 26; row < 38; ++row) thick += m_target->Rgb(24, row) != 0;
    EXPECT_EQ(thick, 4);
    // Terminals: both ends as points of the line width, reaching past the line's ends.
    EXPECT_EQ(m_target->Rgb(41, 32), 0u);
    // The line ends at columns 8 and 40, so 7 and 41 are dark without terminals. A 4-pixel point
    // centred on an end reaches about two pixels to each side and lights them.
    EXPECT_EQ(m_target->Rgb(7, 32), 0u);
    m_drawer->SetShowLineTerminal(true);
    Frame(0.0f);
    EXPECT_NE(m_target->Rgb(41, 32), 0u);
    EXPECT_NE(m_target->Rgb(7, 32), 0u);
}

TEST_F(ShapeDrawingTest, PolylinesOfOneAndTwoPoints)
{
    m_drawer->SetShowLineTerminal(true);
    auto one = m_model->Create<Ky::KymPolyline>();
    one->SetPoints({ON_3dPoint(0, 0, 0)});
    one->SetLineWidth(5.0f);
    one->SetColor(ON_Color(255, 255, 255, 255));
    AddBody()->AddShape(one);
    Frame(0.0f);
    EXPECT_EQ(m_target->Count(0x000000), kFrame * kFrame);
    // A single point makes no line, and even with terminals on it leaves neither a pixel nor a
    // cache entry.
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 0u);

    auto two = m_model->Create<Ky::KymPolyline>();
    two->SetPoints({ON_3dPoint(Centre(10), Centre(10), 0), ON_3dPoint(Centre(50), Centre(10), 0)});
    two->SetLineWidth(3.0f);
    two->SetColor(ON_Color(255, 255, 255, 255));
    AddBody()->AddShape(two);
    Frame(0.0f);
    EXPECT_EQ(m_target->Rgb(30, 10), 0xFFFFFFu);
    // The 3-pixel terminal at column 50 covers 49 to 51, the one at column 10 covers 9 to 11.
    EXPECT_EQ(m_target->Rgb(51, 10), 0xFFFFFFu);
    EXPECT_EQ(m_target->Rgb(9, 10), 0xFFFFFFu);
}

TEST_F(ShapeDrawingTest, AnnotationShowsADarkBoxAroundItsTextAndOneArrowPerHead)
{
    auto note = m_model->Create<Ky::KymAnnotation>();
    note->SetText(L"Hi");
    note->SetTextPosition(ON_3dPoint(-1.0, 1.0, 0));
    note->SetColor(ON_Color(255, 255, 0, 255));
    note->SetArrowHeads({ON_3dPoint(1.5, -1.5, 0), ON_3dPoint(-1.5, -1.5, 0)});
    AddBody()->AddShape(note);
    CRect text;
    // Draws the same text at the same place once more, only to learn its rectangle in screen
    // pixels; the box is then probed relative to that. It has to happen inside the frame.
    Frame(0.5f, [&] {
        const float white[4] = {1, 1, 1, 1};
        std::vector<CPoint> at;
        m_context->CalcWorldToScreen(std::vector<ON_3dPoint>{note->GetTextPosition()}, at);
        m_context->DrawScreenText(L"Hi", at[0].x, at[0].y, white, true, &text);
    });
    ASSERT_FALSE(text.IsRectEmpty());
    const int grey = Channel(Screen(1, 63), 0);
    EXPECT_NEAR(grey, 128, 2);
    // Inside the 2-pixel margin the background is darkened to 70 %, one pixel further out it is not.
    const std::uint32_t margin = Screen(text.left - 1, text.top - 1);
    // Grey 128 darkened to 70 % is 89.6. The probe lies one pixel outside the text, within the
    // margin.
    EXPECT_NEAR(Channel(margin, 0), 89, 3);
    EXPECT_NEAR(Channel(Screen(text.left - 3, text.top - 3), 0), grey, 1);
    // Two arrow lines in the annotation colour.
    auto yellowIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 24; ++y) {
                const std::uint32_t c = m_target->Rgb(x, y);
                n += Channel(c, 16) > 160 && Channel(c, 8) > 160 && Channel(c, 0) < 100;
            }
        return n;
    };
    EXPECT_GE(yellowIn(0, 32), 10);
    EXPECT_GE(yellowIn(32, 64), 10);
}

}  // namespace
