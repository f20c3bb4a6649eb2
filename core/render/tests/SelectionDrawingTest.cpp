// Selections and the drawer: the portions made from picked ids, the label texts of highlighted elements, and
// the highlight of whole shapes and of triangle, edge, vertex, point and line portions, read back from the DIB.
#include <GL/glew.h>

#include <atlimage.h>

#include <random>
#include <set>
#include <stdexcept>

#include "DrawerTestSupport.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymLineSet.h"
#include "kymodel/KymLoop.h"
#include "kymodel/KymPointSet.h"
#include "kymodel/KymSurface.h"
#include "kymodel/KymTEdge.h"
#include "kymodel/KymTexture.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/ShapeDowncast.h"
#include "kytest/SolidBodies.h"

namespace {

using namespace KyRenderTest;
using boost::intrusive_ptr;
using Ky::KycPickFilter;
using Ky::KyvModelDrawer;
using Ky::KyvSelectionInfo;
using Ky::PairSorted;
using T = Ky::KyaMeshPrimitive::TriangleIndex;

// Builds small models, makes selection portions for them and checks the portions' ids, the label
// texts and the pixels and GL state of the highlight. Record() wraps a shape and an optional
// portion into the selection info the drawer takes, and Highlight() draws the model and then that
// selection in one frame. Many shapes are hidden, so that what appears comes from the highlight
// alone. The pixel numbers rest on a scale of 16 pixels per model unit with the origin at pixel
// 32. This green is the highlight colour and reads back as kGreen when drawn unlit.
const ON_Color kHighlight(0, 255, 0, 255);

// Without a portion the info stands for the whole shape. The lambda tells the info how to obtain
// the shape's change count.
KyvSelectionInfo Record(intrusive_ptr<Ky::KymShape> shape, std::shared_ptr<Ky::KyvSelectionPortion> portion = nullptr,
                        std::vector<intrusive_ptr<Ky::KymInstance>> path = {})
{
    KyvSelectionInfo info;
    info.SetElement(shape, [](intrusive_ptr<Ky::KymShape> s) { return s->GetChangedCount(); });
    info.SetInstancePath(path);
    info.SetPortion(std::move(portion));
    return info;
}

// A brace list such as {9, 4} gives the compiler nothing to deduce Id from, so the default, the
// portion's own id type, applies. That lets callers write plain lists, also for edges as pairs.
template <class P, class Id = typename P::IdType>
std::shared_ptr<P> Portion(std::vector<Id> ids)
{
    auto portion = std::make_shared<P>();
    portion->SetIds(std::move(ids));
    return portion;
}

// Views a portion as class P. A null portion or one of another class records a failure and yields
// an empty list, so the test goes on. The reference points into the portion, so with a temporary
// portion it must be used within the same statement.
template <class P>
const std::vector<typename P::IdType>& IdsOf(const KyvModelDrawer::Portion& portion)
{
    const auto* p = dynamic_cast<const P*>(portion.get());
    EXPECT_TRUE(p) << "portion of another class";
    static const std::vector<typename P::IdType> none;
    return p ? p->GetIds() : none;
}

// n x n squares over [-1, 1]^2, two triangles each, facing +z.
intrusive_ptr<Ky::KyaMesh> Grid(int n)
{
    intrusive_ptr<Ky::KyaMesh> mesh(new Ky::KyaMesh);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto faces = std::make_shared<std::vector<T>>();
    // Vertices run row by row from the lower left, n + 1 to a row, which is the order that at()
    // computes: for n = 14, at(0, 1) is 15.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) vertices->emplace_back(-1.0 + 2.0 * i / n, -1.0 + 2.0 * j / n, 0.0);
    auto at = [n](int i, int j) { return static_cast<std::size_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Both triangles run counter-clockwise seen from +z. The square (i, j) gets the ids 2
            // * (j * n + i) and the one after it, so low ids fill the grid from the bottom row up.
            faces->push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            faces->push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    mesh->SetVertexArray(vertices);
    mesh->SetVertexIndexArray(faces);
    return mesh;
}

std::vector<unsigned> FirstIds(unsigned count)
{
    std::vector<unsigned> ids(count);
    for (unsigned i = 0; i < count; ++i) ids[i] = i;
    return ids;
}

// Adds the highlight step to the drawer fixture, along with a mesh whose vertex indices are easy
// to tell apart from triangle and corner ids.
class SelectionDrawingTest : public DrawerTest {
protected:
    // A frame with the model drawn, then the selection highlighted.
    void Highlight(const KyvSelectionInfo& info, bool wholeBody = false, const std::function<void()>& after = {})
    {
        // The callback runs inside the open frame. `after` follows the highlight directly and can
        // therefore query the GL state that the highlight leaves behind.
        DrawFrame([&] {
            m_drawer->DrawSelectedElement(info, kHighlight, m_context.get(), wholeBody, true);
            if (after) after();
        });
    }
    int Green() const { return m_target->Count(kGreen); }

    // Triangle 1 is (7, 2, 9).
    intrusive_ptr<Ky::KymMesh> LabelledMesh()
    {
        // Positions do not matter for ids and labels, so the ten vertices coincide; ten are needed
        // because index 9 is used.
        intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
        primitive->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(10, ON_3dPoint(0, 0, 0)));
        primitive->SetVertexIndexArray(std::make_shared<std::vector<T>>(std::vector<T>{{{0, 1, 3}}, {{7, 2, 9}}}));
        auto body = AddBody();
        body->SetName(L"Gear body");
        auto mesh = AddMesh(*body, primitive);
        mesh->SetName(L"Gear mesh");
        return mesh;
    }
};

TEST_F(SelectionDrawingTest, MeshPortionsFromPickedIds)
{
    auto mesh = LabelledMesh();
    KycPickFilter vertex, edge, face, both, none;
    vertex.m_bMeshVertex = true;
    edge.m_bMeshEdge = true;
    face.m_bMeshFace = true;
    both.m_bMeshVertex = both.m_bMeshFace = true;
    // For vertices and edges a picked id counts triangle corners or sides: id / 3 is the triangle
    // and id % 3 the place in it. 3, 4 and 5 are thus the corners 7, 2, 9 of triangle 1, or its
    // sides (7, 2), (2, 9), (9, 7). The portion holds them sorted, and each edge has its smaller
    // vertex first.
    const std::vector<unsigned> ids{3, 4, 5};
    EXPECT_EQ(IdsOf<Ky::KyvMeshSelectionVertexPortion>(m_drawer->OnCreateShapeSelectionPortion(mesh, ids, vertex)),
              (std::vector<unsigned>{2, 7, 9}));
    EXPECT_EQ(IdsOf<Ky::KyvMeshSelectionEdgePortion>(m_drawer->OnCreateShapeSelectionPortion(mesh, ids, edge)),
              (std::vector<PairSorted<unsigned>>{{2, 7}, {2, 9}, {7, 9}}));
    // For faces the picked id is the triangle itself; repeats are dropped and the rest sorted.
    EXPECT_EQ(
        IdsOf<Ky::KyvMeshSelectionTrianglePortion>(m_drawer->OnCreateShapeSelectionPortion(mesh, {1, 0, 1}, face)),
        (std::vector<unsigned>{0, 1}));
    // The vertex flag wins over the face flag; without a part flag there is no portion.
    EXPECT_EQ(IdsOf<Ky::KyvMeshSelectionVertexPortion>(m_drawer->OnCreateShapeSelectionPortion(mesh, ids, both)),
              (std::vector<unsigned>{2, 7, 9}));
    EXPECT_FALSE(m_drawer->OnCreateShapeSelectionPortion(mesh, ids, none));
    // An id past the triangles.
    EXPECT_THROW(m_drawer->OnCreateShapeSelectionPortion(mesh, {6}, vertex), std::out_of_range);
    EXPECT_THROW(m_drawer->OnCreateShapeSelectionPortion(mesh, {6}, edge), std::out_of_range);

    // Beyond one sorting chunk: the same set as a plain sort gives.
    std::mt19937 random(7);
    // The fixed seed keeps the list the same from run to run. 100000 draws from 5000 values
    // contain many repeats, so the merging of duplicates is tested as well as the order. The ids
    // go far past the mesh's two triangles, which a face portion accepts.
    std::vector<unsigned> many(100000);
    for (unsigned& id : many) id = random() % 5000;
    const std::set<unsigned> unique(many.begin(), many.end());
    EXPECT_EQ(IdsOf<Ky::KyvMeshSelectionTrianglePortion>(m_drawer->OnCreateShapeSelectionPortion(mesh, many, face)),
              std::vector<unsigned>(unique.begin(), unique.end()));
}

TEST_F(SelectionDrawingTest, PointAndLinePortionsAndOtherShapes)
{
    auto body = AddBody();
    auto points = m_model->Create<Ky::KymPointSet>();
    body->AddShape(points);
    auto lines = m_model->Create<Ky::KymLineSet>();
    body->AddShape(lines);
    KycPickFilter filter;
    // Without its flag in the filter a point or line set gives no portion, whatever ids were
    // picked.
    EXPECT_FALSE(m_drawer->OnCreateShapeSelectionPortion(points, {5, 1, 5}, filter));
    EXPECT_FALSE(m_drawer->OnCreateShapeSelectionPortion(lines, {5, 1, 5}, filter));
    filter.m_bPointSetPoint = filter.m_bLineSetSegment = filter.m_bMeshFace = true;
    EXPECT_EQ(
        IdsOf<Ky::KyvPointSetSelectionPortion>(m_drawer->OnCreateShapeSelectionPortion(points, {5, 1, 5}, filter)),
        (std::vector<unsigned>{1, 5}));
    EXPECT_EQ(IdsOf<Ky::KyvLineSetSelectionPortion>(m_drawer->OnCreateShapeSelectionPortion(lines, {2, 0, 2}, filter)),
              (std::vector<unsigned>{0, 2}));
    auto face = m_model->Create<Ky::KymFace>();
    body->AddShape(face);
    // A face of a solid gets no portion even with m_bMeshFace set; that flag concerns mesh
    // triangles.
    EXPECT_FALSE(m_drawer->OnCreateShapeSelectionPortion(face, {0}, filter));
}

TEST_F(SelectionDrawingTest, LabelTexts)
{
    auto mesh = LabelledMesh();
    auto points = m_model->Create<Ky::KymPointSet>();
    auto lines = m_model->Create<Ky::KymLineSet>();
    mesh->GetParentBody()->AddShape(points);
    mesh->GetParentBody()->AddShape(lines);
    struct Case {
        intrusive_ptr<Ky::KymShape> shape;
        std::shared_ptr<Ky::KyvSelectionPortion> portion;
        std::wstring text;
    };
    // The label names the lowest id, not the first one given: {9, 4} gives 4. The edge (7, 2) is
    // written 2-7. An empty portion is labelled like no portion at all, with the shape's name.
    const Case cases[] = {
        {mesh, Portion<Ky::KyvMeshSelectionTrianglePortion>({9, 4}), L"FacetFace: 4"},
        {mesh, Portion<Ky::KyvMeshSelectionEdgePortion>({{7, 2}, {9, 8}}), L"FacetEdge: 2-7"},
        {mesh, Portion<Ky::KyvMeshSelectionVertexPortion>({3, 1}), L"FacetVertex: 1"},
        {points, Portion<Ky::KyvPointSetSelectionPortion>({5, 1}), L"Point: 1"},
        {lines, Portion<Ky::KyvLineSetSelectionPortion>({12}), L"Line: 12"},
        {mesh, Portion<Ky::KyvMeshSelectionTrianglePortion>({}), L"Gear mesh"},
        {mesh, nullptr, L"Gear mesh"},
    };
    for (const Case& c : cases) {
        int height = 17;
        EXPECT_EQ(m_drawer->CreateHighligtedElementText(Record(c.shape, c.portion), false, height), c.text);
        // For a whole body the body's name replaces the portion's text, even when a portion is
        // present.
        EXPECT_EQ(m_drawer->CreateHighligtedElementText(Record(c.shape, c.portion), true, height), L"Gear body");
        // The height goes in by reference and must come back unchanged.
        EXPECT_EQ(height, 17);
    }
    std::array<float, 4> back{}, text{};
    m_drawer->GetHighlightedElementTextColor(Record(mesh), back, text);
    // Half-transparent black behind opaque white text.
    EXPECT_EQ(back, (std::array<float, 4>{0, 0, 0, 0.5f}));
    EXPECT_EQ(text, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(SelectionDrawingTest, HiddenMeshAndItsTriangleEdgeAndVertexPortions)
{
    auto mesh = AddMesh(*AddBody(), Quad(0, true, true));
    mesh->SetColor(ON_Color(255, 0, 0, 255));
    // The model pass skips a hidden mesh but the highlight still draws it, so pixels outside the
    // highlight stay 0.
    mesh->SetVisible(false);
    // The whole mesh, then triangle 1 (the upper-left half) alone, unlit in the flat colour.
    Highlight(Record(mesh));
    EXPECT_EQ(At(-0.5, 0.5), kGreen);
    EXPECT_EQ(At(0.5, -0.5), kGreen);
    // The checks in the callback look at what the portion leaves behind: lighting off, and neither
    // the colour nor the normal array still marked as ignored.
    Highlight(Record(mesh, Portion<Ky::KyvMeshSelectionTrianglePortion>({1})), false, [&] {
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING) == GL_FALSE);
        EXPECT_FALSE(m_context->GetVboMan()->IsIgnorePointer(GL_COLOR_ARRAY));
        EXPECT_FALSE(m_context->GetVboMan()->IsIgnorePointer(GL_NORMAL_ARRAY));
    });
    EXPECT_EQ(At(-0.5, 0.5), kGreen);
    EXPECT_EQ(At(0.5, -0.5), 0u);
    // The quad covers 32 x 32 pixels and one triangle half of them, 512. The margin of 16 allows
    // for pixels along the diagonal.
    EXPECT_NEAR(Green(), 32 * 32 / 2, 16);

    // The diagonal (0, 2) between the mesh's own vertices.
    Highlight(Record(mesh, Portion<Ky::KyvMeshSelectionEdgePortion>({{0, 2}})));
    // The diagonal crosses 32 columns, so about one pixel per column is expected; the range allows
    // for the handling of its ends.
    EXPECT_GE(Green(), 31);
    EXPECT_LE(Green(), 34);
    EXPECT_EQ(At(-0.5, 0.5), 0u);

    // Vertex 1 at (1, -1): facet vertex size + 5, then 1.0.
    struct Case {
        double facetSize;
        int pixels;
    };
    // The size set here plus 5 is the side of the square drawn: -1 + 5 = 4 gives 16 pixels, 3 + 5
    // = 8 gives 64. The callback sees the point size already back at 1.
    for (const Case c : {Case{-1.0, 16}, Case{3.0, 64}}) {
        m_drawer->SetFacetVertexSize(c.facetSize);
        Highlight(Record(mesh, Portion<Ky::KyvMeshSelectionVertexPortion>({1})), false, [] {
            float size = 0;
            glGetFloatv(GL_POINT_SIZE, &size);
            EXPECT_EQ(size, 1.0f);
        });
        EXPECT_EQ(Green(), c.pixels) << c.facetSize;
        // Vertex 1 at (1, -1) lands on column (1 + 2) * 16 = 48 and row (-1 + 2) * 16 = 16.
        EXPECT_EQ(m_target->Rgb(48, 16), kGreen);
    }
}

TEST_F(SelectionDrawingTest, WholeBody)
{
    auto body = AddBody();
    // Two separate quads of one body, centred at x = -1 and x = 1. Both stay visible, so the right
    // one shows its own colour until the whole body is highlighted.
    auto left = AddMesh(*body, Quad(0, true, true, 0.5, -1.0));
    auto right = AddMesh(*body, Quad(0, true, true, 0.5, 1.0));
    left->SetColor(ON_Color(255, 0, 0, 255));
    Highlight(Record(left));
    EXPECT_EQ(At(-1.0, 0.0), kGreen);
    // Only "not green" is asked for, because the right quad is drawn here by the model pass in its
    // own shade.
    EXPECT_NE(At(1.0, 0.0), kGreen);
    Highlight(Record(left), true);
    EXPECT_EQ(At(-1.0, 0.0), kGreen);
    EXPECT_EQ(At(1.0, 0.0), kGreen);
}

TEST_F(SelectionDrawingTest, TexturedTrianglePortionResetsTexturing)
{
    intrusive_ptr<Ky::KyaMesh> primitive = Quad(0, true, true);
    primitive->SetTextureUVArray(
        std::make_shared<std::vector<ON_2dPoint>>(std::vector<ON_2dPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // The texture coordinates are indexed like the vertices, so each corner of the quad gets the
    // image corner of the same number.
    primitive->SetTextureUVIndexArray(std::make_shared<std::vector<T>>(*primitive->GetVertexIndexArray()));
    auto mesh = AddMesh(*AddBody(), primitive);
    auto image = std::make_shared<CImage>();
    image->Create(2, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image->SetPixelRGB(x, y, 200, 100, 50);
    auto texture = m_model->Create<Ky::KymMemTexture>();
    texture->SetImage(image);
    mesh->SetTexture(texture);
    mesh->SetVisible(false);
    DrawFrame([&] {
        // The highlight colour has no red, so modulation turns the texel (200, 100, 50) into (0,
        // 100, 50). A highlight that ignored the texture would give (0, 255, 255).
        m_drawer->DrawSelectedElement(Record(mesh, Portion<Ky::KyvMeshSelectionTrianglePortion>({0})),
                                      ON_Color(0, 255, 255, 255), m_context.get(), false, true);
        // GL and the cached status must agree that texturing and the alpha test are off and no
        // texture is bound; a stale cache could make a later bind or enable go wrong.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_FALSE(m_context->GetCachedGLStatus().texture2D);
        EXPECT_FALSE(m_context->GetCachedGLStatus().alphaTest);
        EXPECT_EQ(m_context->GetCachedGLStatus().boundTexture2D, 0);
    });
    // The texture modulated by the highlight colour: no red left.
    EXPECT_TRUE(Near(At(0.5, -0.5), {0, 100, 50}, 3));
    // Triangle 1 is not in the portion and its mesh is hidden, so its half stays black.
    EXPECT_EQ(At(-0.5, 0.5), 0u);
}

TEST_F(SelectionDrawingTest, PortionBuffersAboveTheThresholdAndThinnedOncePerOperator)
{
    auto mesh = AddMesh(*AddBody(), Grid(14));  // 392 triangles
    mesh->SetVisible(false);
    // 341 triangles have 1023 indices and 342 have 1026, so the two portions lie on either side of
    // the threshold. The smaller one must never get a valid buffer, the larger one gets exactly
    // one.
    auto small = Portion<Ky::KyvMeshSelectionTrianglePortion>(FirstIds(341));
    auto large = Portion<Ky::KyvMeshSelectionTrianglePortion>(FirstIds(342));
    // The second frame draws the large portion with its buffer already made, and it must still
    // show more than the small one.
    for (int frame = 0; frame < 2; ++frame) {
        Highlight(Record(mesh, small));
        const int smallPixels = Green();
        Highlight(Record(mesh, large));
        EXPECT_GT(Green(), smallPixels);
    }
    EXPECT_TRUE(std::none_of(small->m_holders.begin(), small->m_holders.end(),
                             [](const Ky::KyvVboHolder& h) { return h.IsValid(); }));
    ASSERT_EQ(large->m_holders.size(), 1u);
    EXPECT_TRUE(large->m_holders[0].IsValid());

    m_drawer->SetScreening(true);
    // With screening on, the portion keeps a second, thinned set of buffers, apart from m_holders.
    // The stamp records the operator count they were made for.
    m_drawer->SetScreeningOperator(std::make_shared<KeepHalf>());
    auto all = Portion<Ky::KyvMeshSelectionTrianglePortion>(FirstIds(392));
    Highlight(Record(mesh, all));
    const int half = Green();
    ASSERT_EQ(all->m_screenedHolders.size(), 1u);
    // Kept as a copy, because m_screenedHolders[0] is replaced further down and its name is needed
    // for the comparison.
    const Ky::KyvVboHolder first = all->m_screenedHolders[0];
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(all->m_screeningStamp, m_drawer->GetStatus()->GetScreeningOperatorCount());
    // The same operator again: the thinned buffer is reused and the picture stays the same.
    Highlight(Record(mesh, all));
    EXPECT_EQ(all->m_screenedHolders[0].GetName(), first.GetName());
    EXPECT_EQ(Green(), half);
    // A new operator object raises the question anew even though it thins in the same way: the
    // buffer is rebuilt under another name and the stamp follows, while the pixel count stays
    // equal.
    m_drawer->SetScreeningOperator(std::make_shared<KeepHalf>());
    Highlight(Record(mesh, all));
    EXPECT_NE(all->m_screenedHolders[0].GetName(), first.GetName());
    EXPECT_EQ(all->m_screeningStamp, m_drawer->GetStatus()->GetScreeningOperatorCount());
    EXPECT_EQ(Green(), half);
    // Without screening the full portion is drawn again; the thinned buffer must not linger in the
    // picture.
    m_drawer->SetScreening(false);
    Highlight(Record(mesh, all));
    EXPECT_GT(Green(), half + half / 2);
}

TEST_F(SelectionDrawingTest, HighlightedPointsAreTwoSizesLarger)
{
    auto points = m_model->Create<Ky::KymPointSet>();
    // Pixel centres, so that odd sizes cover whole pixels.
    auto at = [](int k) { return static_cast<float>((k + 0.5) / 16.0 - 2.0); };
    // at(16) is 16.5 / 16 - 2, the centre of pixel 16. The points sit 16 pixels apart, so their
    // enlarged squares cannot overlap.
    points->GetModifiablePoints() = {{at(16), at(32), 0}, {at(32), at(32), 0}, {at(48), at(32), 0}};
    points->GetModifiableColors() = std::vector<ON_Color>(3, ON_Color(255, 0, 0, 255));
    AddBody()->AddShape(points);
    points->SetVisible(false);
    // Each point becomes a 3 x 3 square, 9 pixels, and the point size is back at 1 once the
    // highlight is done.
    Highlight(Record(points), false, [] {
        float size = 0;
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(size, 1.0f);
    });
    EXPECT_EQ(Green(), 3 * 9);
    // Id 1 is the middle point, at pixel (32, 32); the other two stay hidden.
    Highlight(Record(points, Portion<Ky::KyvPointSetSelectionPortion>({1})));
    EXPECT_EQ(Green(), 9);
    EXPECT_EQ(m_target->Rgb(32, 32), kGreen);
}

TEST_F(SelectionDrawingTest, HighlightedLineSetIsTwoPixelsWiderWithoutItsColors)
{
    auto lines = m_model->Create<Ky::KymLineSet>();
    // y = 1 + 1/32 maps to 3.03125 * 16 = 48.5, the centre of row 48, and y = -1 + 1/32 to the
    // centre of row 16. The two lines are far enough apart to be measured separately.
    lines->SetLines({ON_Line(ON_3dPoint(-1.5, 1.0 + 1.0 / 32, 0), ON_3dPoint(1.5, 1.0 + 1.0 / 32, 0)),
                     ON_Line(ON_3dPoint(-1.5, -1.0 + 1.0 / 32, 0), ON_3dPoint(1.5, -1.0 + 1.0 / 32, 0))});
    lines->SetColors(
        {{ON_Color(255, 0, 0, 255), ON_Color(0, 0, 255, 255)}, {ON_Color(255, 0, 0, 255), ON_Color(0, 0, 255, 255)}});
    lines->SetLineWidth(1.5f);
    AddBody()->AddShape(lines);
    Highlight(Record(lines, Portion<Ky::KyvLineSetSelectionPortion>({1})), false, [] {
        float width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f);
    });
    int rows = 0;
    // Cuts through the lower line at column 32, with room for rows on both sides of row 16.
    for (int y = 10; y < 22; ++y) rows += m_target->Rgb(32, y) == kGreen;
    EXPECT_GE(rows, 3);
    EXPECT_LE(rows, 4);
    // The other line keeps its own colours and width.
    int upper = 0;
    for (int y = 42; y < 54; ++y) upper += m_target->Rgb(32, y) != 0 && m_target->Rgb(32, y) != kGreen;
    EXPECT_GE(upper, 1);
    EXPECT_LE(upper, 2);
}

TEST_F(SelectionDrawingTest, HighlightedFaceDrawsNoBoundaryEdges)
{
    KyTest::SolidBody solid = KyTest::MakeBoxSolid(*m_model, ON_3dPoint(-1, -1, -1), ON_3dVector(2, 2, 2));
    AddInstance(solid.body, boost::none);
    auto proxy = solid.body->Tessellate(0.05, 0.2617993877991494, 8.0, nullptr);
    ASSERT_TRUE(proxy);
    // The key repeats the 0.05 and 8.0 given to Tessellate, so the proxy mesh is filed under the
    // values it was made with.
    solid.body->AddProxyMesh(Ky::ProxyMeshMapKey(0.05, 8.0), proxy);
    intrusive_ptr<Ky::KymFace> top;
    for (const auto& shape : solid.body->GetShapes()) {
        auto face = Ky::ShapeDowncast<Ky::KymFace>(shape);
        if (!face) continue;
        // With the faces hidden, the top's green can come only from the highlight.
        face->SetVisible(false);
        ON_BoundingBox box;
        face->CalcBoundingBox(box);
        // The box spans z from -1 to 1. Only the top face lies wholly above 0.9; the side faces
        // start at -1.
        if (box.m_min.z > 0.9) top = face;
        for (const auto& loop : face->GetLoops())
            for (const auto& tedge : loop->GetTEdges()) tedge->GetEdge()->SetColor(ON_Color(255, 255, 0, 255));
    }
    ASSERT_TRUE(top);
    Highlight(Record(top));
    EXPECT_EQ(At(0.5, 0.5), kGreen);
    EXPECT_EQ(m_target->Count(0xFFFF00), 0);
    // The top is 2 x 2 units, 32 x 32 pixels. The exact count shows that the fill reaches the
    // border and nothing spills past it.
    EXPECT_EQ(Green(), 32 * 32);
}

}  // namespace
