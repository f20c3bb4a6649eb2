/*
 * Draws meshes, lines, points, curves and iso-curves into a small off-screen target, then checks
 * both the pixels and the buffers left in the holders. A test starts inside an open frame, draws,
 * and calls Show before it reads pixels; further pictures need BeginFrame again, followed by unlit
 * white where white marks what was drawn. Holders outlive the frames, which lets the tests tell a
 * first draw that fills a buffer from a later one that reuses it.
 */
#include <GL/glew.h>

#include "RenderTestSupport.h"
#include "kyrender/KyvVboManager.h"

#include <functional>

namespace {

using namespace KyRenderTest;
using Ky::KyaMeshPrimitive;
using Ky::KyvVboHeader;
using Ky::KyvVboHolder;
using MeshPtr = boost::intrusive_ptr<KyaMeshPrimitive>;
using Tri = KyaMeshPrimitive::TriangleIndex;

class DrawTest : public FrameDrawTest {};

ON_Color Opaque(int r, int g, int b)
{
    return ON_Color(r, g, b, 255);
}

// Eight vertical strips over the target, two triangles each would be too many: one triangle per strip covering
// its lower-left half, strip i spanning x in [-1 + i / 4, -1 + (i + 1) / 4].
MeshPtr Strips(int n)
{
    MeshPtr mesh(new Ky::KyaMesh);
    auto vertices = std::make_shared<KyaMeshPrimitive::VertexArray>();
    auto triangles = std::make_shared<KyaMeshPrimitive::TriangleArray>();
    for (int i = 0; i < n; ++i) {
        // For n = 8 strip 3 spans -0.25 to 0; for n = 2 the strips meet at x = 0.
        const double x0 = -1 + i * 2.0 / n, x1 = -1 + (i + 1) * 2.0 / n;
        // Strips share no vertices, even where they touch, so triangle i uses vertices 3i to 3i +
        // 2. The index checks in the tests below count on that numbering.
        const size_t base = vertices->size();
        vertices->insert(vertices->end(), {{x0, -1, 0}, {x1, -1, 0}, {x0, 1, 0}});
        triangles->push_back({{base, base + 1, base + 2}});
    }
    mesh->SetVertexArray(vertices);
    mesh->SetVertexIndexArray(triangles);
    return mesh;
}

// Whether strip i of n shows white near its lower left corner.
bool StripDrawn(const DibTarget& target, int i, int n)
{
    // One pixel in from the strip's left edge and one row up, where the triangle is nearly at full
    // width: strip 3 of 8 on 32 pixels is read at x = 13.
    const int x = i * target.Width() / n + 1;
    return target.Rgb(x, 1) == kWhite;
}

TEST_F(DrawTest, PerFaceColorsGiveEachTriangleItsColor)
{
    MeshPtr mesh = Strips(2);
    mesh->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(
        KyaMeshPrimitive::ColorArray{Opaque(255, 0, 0), Opaque(0, 0, 255)}));
    // One index per triangle, deliberately swapped: the first triangle takes colour 1, blue, and
    // the second colour 0, red. Ignoring the indexes would exchange the two pixels checked below.
    mesh->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{1, 0}));
    KyvVboHolder vbo;
    m_context->DrawMesh(mesh.get(), boost::none, vbo, boost::none, boost::none);
    EXPECT_EQ(vbo.GetHeader().GetElementCount(), 6u);
    // Three position floats and four colour bytes: 12 + 4.
    EXPECT_EQ(vbo.GetHeader().GetStride(), 16u);
    Show();
    EXPECT_EQ(m_target->Rgb(2, 2), 0x0000FFu);
    EXPECT_EQ(m_target->Rgb(18, 2), 0xFF0000u);
}

TEST_F(DrawTest, RangeAndSubsetDrawOnlyTheChosenTriangles)
{
    MeshPtr mesh = Strips(8);
    const std::vector<unsigned> subset{0, 3, 4, 7};
    KyvVboHolder vertexVbo, indexVbo;
    // The range is half open, so it covers triangles 2, 3 and 4; of the subset only 3 and 4 lie in
    // it.
    m_context->DrawMesh(mesh.get(), subset, vertexVbo, indexVbo, std::make_pair(2u, 5u));
    // The vertex buffer holds the whole range regardless of the subset, so another subset needs
    // only a new index buffer.
    EXPECT_EQ(vertexVbo.GetHeader().GetElementCount(), 9u) << "the triangles 2 to 4";
    ASSERT_EQ(indexVbo.GetHeader().GetElementCount(), 6u);
    std::vector<unsigned> indices(6);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVbo.GetName());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 24, indices.data());
    // Left bound, the buffer would make later draws from client memory take their index pointers
    // as offsets into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Indexes count from the start of the range: triangle 3 begins at (3 - 2) * 3 = 3, triangle 4
    // at 6.
    EXPECT_EQ(indices, (std::vector<unsigned>{3, 4, 5, 6, 7, 8}));
    Show();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StripDrawn(*m_target, i, 8), i == 3 || i == 4) << i;

    // Client memory gives the same picture; an empty subset draws nothing, none draws all.
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    m_context->DrawMesh(mesh.get(), subset, boost::none, boost::none, std::make_pair(2u, 5u));
    const std::vector<unsigned> empty;
    // Drawn into the same frame as the subset, so that a stray triangle would light a strip that
    // must stay dark.
    m_context->DrawMesh(mesh.get(), empty, boost::none, boost::none, boost::none);
    Show();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StripDrawn(*m_target, i, 8), i == 3 || i == 4) << i;
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    m_context->DrawMesh(mesh.get(), boost::none, boost::none, boost::none, boost::none);
    Show();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(StripDrawn(*m_target, i, 8)) << i;
}

// A kept buffer holds each distinct corner once and is drawn through corner elements: the picture is the one drawn
// from client memory corner by corner, and a subset's index buffer names the records of its corners.
TEST_F(DrawTest, AKeptBufferHoldsEachDistinctCornerOnce)
{
    // A square of two triangles over four shared vertices, coloured per vertex (the colours blend over it).
    MeshPtr mesh(new Ky::KyaMesh);
    // The square stays off the border: -0.9 falls at pixel 1.6, which leaves pixel (0, 0) as a
    // sample of the background.
    mesh->SetVertexArray(std::make_shared<KyaMeshPrimitive::VertexArray>(
        KyaMeshPrimitive::VertexArray{{-0.9, -0.9, 0}, {0.9, -0.9, 0}, {0.9, 0.9, 0}, {-0.9, 0.9, 0}}));
    const std::vector<Tri> triangles{{{0, 1, 2}}, {{0, 2, 3}}};
    mesh->SetVertexIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(triangles));
    mesh->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(
        KyaMeshPrimitive::ColorArray{Opaque(255, 0, 0), Opaque(0, 255, 0), Opaque(0, 0, 255), Opaque(250, 200, 10)}));
    // The colours use the same indexes as the vertices, so both uses of vertex 0, and both of
    // vertex 2, carry equal data and can share a record: six corners, four records.
    mesh->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(triangles));
    // Collects the pixels row by row, so two pictures can be compared as a whole or pixel by pixel
    // at the same index.
    auto picture = [this] {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < m_target->Height(); ++y)
            for (int x = 0; x < m_target->Width(); ++x) pixels.push_back(m_target->Rgb(x, y));
        return pixels;
    };
    m_context->DrawMesh(mesh.get(), boost::none, boost::none, boost::none, boost::none);
    Show();
    const std::vector<std::uint32_t> fromClient = picture();
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    KyvVboHolder vbo;
    m_context->DrawMesh(mesh.get(), boost::none, vbo, boost::none, boost::none);
    Show();
    EXPECT_EQ(picture(), fromClient);
    EXPECT_EQ(vbo.GetHeader().GetElementCount(), 4u);
    // The corner elements map the six corners to the four records; GL_INDEX_ARRAY in their header
    // tells them from vertex data.
    ASSERT_NE(vbo.GetCorners(), nullptr);
    EXPECT_EQ(vbo.GetCornerCount(), 6u);
    EXPECT_TRUE(vbo.GetCorners()->GetHeader().Find(GL_INDEX_ARRAY));

    // The second triangle alone: the records of vertices 0, 2 and 3.
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    KyvVboHolder indexVbo;
    const std::vector<unsigned> second{1};
    // vbo is already filled and is reused; only the index buffer is built here. It must go through
    // the corner elements, as plain corner numbers 3, 4, 5 would run past the four records.
    m_context->DrawMesh(mesh.get(), second, vbo, indexVbo, boost::none);
    ASSERT_EQ(indexVbo.GetHeader().GetElementCount(), 3u);
    std::vector<unsigned> indices(3);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVbo.GetName());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 12, indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(indices, (std::vector<unsigned>{0, 2, 3}));
    Show();
    // Half the square, as the whole one drew it; the rest is background (as the target's corner).
    const std::vector<std::uint32_t> half = picture();
    const std::uint32_t background = fromClient.front();
    std::size_t whole = 0, drawn = 0;
    for (std::size_t i = 0; i < half.size(); ++i) {
        whole += fromClient[i] != background;
        drawn += half[i] != background;
        // The shown pixels must match the full picture, which proves that the colours still blend
        // between the right vertices.
        if (half[i] != background) {
            EXPECT_EQ(half[i], fromClient[i]) << i;
        }
    }
    // A third to two thirds rather than exactly half, since pixels along the diagonal fall to one
    // side or the other.
    EXPECT_GT(drawn, whole / 3);
    EXPECT_LT(drawn, 2 * whole / 3);
}

TEST_F(DrawTest, AValidHolderIsDrawnWhateverMeshComesWithIt)
{
    MeshPtr left = Strips(2);
    left->GetModifiableVertexIndexArray()->pop_back();  // the left strip only
    KyvVboHolder vbo;
    m_context->DrawMesh(left.get(), boost::none, vbo, boost::none, boost::none);
    Show();
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    MeshPtr right = Strips(2);
    // Without its first triangle this mesh is the right strip only, the opposite of what the
    // holder contains.
    right->GetModifiableVertexIndexArray()->erase(right->GetModifiableVertexIndexArray()->begin());
    m_context->DrawMesh(right.get(), boost::none, vbo, boost::none, boost::none);
    // With a valid holder the mesh is not read at all, so even null is accepted.
    m_context->DrawMesh(nullptr, boost::none, vbo, boost::none, boost::none);
    Show();
    // The left strip again, from the buffer: a holder must be reset by its owner when the mesh
    // changes, because the draw does not compare the two.
    EXPECT_TRUE(StripDrawn(*m_target, 0, 2));
    EXPECT_FALSE(StripDrawn(*m_target, 1, 2));
}

// Mesh attributes on two triangles; the header tells which parts each record carries.
TEST_F(DrawTest, EighteenRecordLayouts)
{
    // None leaves the attribute out, Corner gives an index to each triangle corner, Face one to
    // each triangle.
    enum Binding { None, Corner, Face };
    // The second triangle runs backwards, so its attribute indexes 2, 1, 0 differ from its vertex
    // indexes 3, 4, 5.
    const Tri corners[2] = {{{0, 1, 2}}, {{2, 1, 0}}};
    for (Binding normal : {None, Corner, Face}) {
        for (Binding colour : {None, Corner, Face}) {
            for (bool texture : {false, true}) {
                MeshPtr mesh = Strips(2);
                // Two indexes for Face, six for Corner. The length of the array is what tells the
                // two bindings apart.
                auto index = [&](Binding b) {
                    return b == Face ? std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{0, 1})
                                     : std::make_shared<KyaMeshPrimitive::IndexArray>(
                                           std::vector<Tri>{corners[0], corners[1]});
                };
                if (normal != None) {
                    // Three entries are enough for both bindings, whose indexes go no higher than
                    // 2.
                    mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(
                        KyaMeshPrimitive::NormalArray(3, ON_3dVector(0, 0, 1))));
                    mesh->SetNormalIndexArray(index(normal));
                }
                if (colour != None) {
                    mesh->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(3, Opaque(1, 2, 3)));
                    mesh->SetColorIndexArray(index(colour));
                }
                if (texture) {
                    mesh->SetTextureUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(3, ON_2dPoint(0.5, 0.5)));
                    mesh->SetTextureUVIndexArray(std::make_shared<KyaMeshPrimitive::TriangleArray>(
                        KyaMeshPrimitive::TriangleArray{corners[0], corners[1]}));
                }
                // The order is part of the check: position, normal, colour, texture coordinates,
                // with absent parts leaving no gap.
                std::vector<KyvVboHeader::Entry> expected{{GL_VERTEX_ARRAY, GL_FLOAT, 3}};
                if (normal != None) expected.push_back({GL_NORMAL_ARRAY, GL_FLOAT, 3});
                if (colour != None) expected.push_back({GL_COLOR_ARRAY, GL_UNSIGNED_BYTE, 4});
                if (texture) expected.push_back({GL_TEXTURE_COORD_ARRAY, GL_FLOAT, 2});
                // With everything present 12 + 12 + 4 + 8 = 36 bytes.
                const unsigned stride = 12 + (normal != None ? 12 : 0) + (colour != None ? 4 : 0) + (texture ? 8 : 0);
                KyvVboHolder vbo;
                m_context->DrawMesh(mesh.get(), boost::none, vbo, boost::none, boost::none);
                SCOPED_TRACE(testing::Message()
                             << "normal " << normal << " colour " << colour << " texture " << texture);
                EXPECT_EQ(vbo.GetHeader().GetEntries(), expected);
                EXPECT_EQ(vbo.GetHeader().GetStride(), stride);
                // Vertices 1 and 3 of the two strips lie at the same point, yet all six records
                // stay: corners are merged by their indexes, not by equal coordinates.
                EXPECT_EQ(vbo.GetHeader().GetElementCount(), 6u);
            }
        }
    }
    // A normal index array shorter than the triangles drops the normals without an error.
    MeshPtr mesh = Strips(2);
    mesh->SetNormalArray(std::make_shared<KyaMeshPrimitive::NormalArray>(1, ON_3dVector(0, 0, 1)));
    // One index for two triangles fits neither binding, so only the 12 bytes of position remain.
    mesh->SetNormalIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{0}));
    KyvVboHolder vbo;
    EXPECT_NO_THROW(m_context->DrawMesh(mesh.get(), boost::none, vbo, boost::none, boost::none));
    EXPECT_EQ(vbo.GetHeader().GetStride(), 12u);
}

TEST_F(DrawTest, LineAndPointSetsCheckTheirSizesAndDrawTheirColors)
{
    // On 32 pixels -0.47 and 0.53 fall at 8.48 and 24.48, near the middle of a pixel, so rounding
    // cannot move the lines to a neighbouring row or column.
    const std::vector<ON_Line> lines{
        {{-1, -0.47, 0}, {1, -0.47, 0}}, {{-1, 0.53, 0}, {1, 0.53, 0}}, {{-0.47, -1, 0}, {-0.47, 1, 0}}};
    const std::vector<ON_Color> two{Opaque(255, 0, 0), Opaque(0, 255, 0)};
    // Returns the text of a runtime_error, or an empty string when the call goes through, so
    // success and failure are compared the same way.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Two colours for three lines match neither one per line nor one per end.
    EXPECT_EQ(message([&] { m_context->DrawLineSet(lines, two, boost::none, boost::none, boost::none, boost::none); }),
              "invalid size");
    const std::vector<ON_Color> noColors;
    const std::vector<ON_3dVector> oneNormal(1);
    EXPECT_EQ(
        message([&] { m_context->DrawLineSet(lines, noColors, boost::none, boost::none, boost::none, boost::none); }),
        "invalid size")
        << "an empty attribute counts as a different count";
    const std::vector<ON_3dPoint> points{{0.5, 0.5, 0}, {-0.5, 0.5, 0}};
    EXPECT_EQ(message([&] {
                  m_context->DrawPointSet(points, oneNormal, boost::none, boost::none, boost::none, boost::none,
                                          boost::none);
              }),
              "invalid size");
    // With a range the colours are read from the range start; they need only cover it.
    EXPECT_EQ(message([&] {
                  m_context->DrawLineSet(lines, two, boost::none, boost::none, boost::none, std::make_pair(0u, 2u));
              }),
              "");
    EXPECT_EQ(message([&] {
                  m_context->DrawLineSet(lines, two, boost::none, boost::none, boost::none, std::make_pair(1u, 3u));
              }),
              "invalid size");

    m_context->EndDraw(m_target->Dc(), false);
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    // A pair of colours per line, one for each end; equal ends give a line of one colour.
    const std::vector<std::array<ON_Color, 2>> ends{{Opaque(255, 0, 0), Opaque(255, 0, 0)},
                                                    {Opaque(0, 0, 255), Opaque(0, 0, 255)},
                                                    {Opaque(0, 255, 0), Opaque(0, 255, 0)}};
    KyvVboHolder lineVbo;
    const std::vector<unsigned> firstTwo{0, 1}, second{1};
    m_context->DrawLineSet(lines, ends, firstTwo, lineVbo, boost::none, boost::none);
    // All three lines with two ends each: the buffer ignores the subset, which only selects what
    // is drawn.
    EXPECT_EQ(lineVbo.GetHeader().GetElementCount(), 6u);
    m_context->SetPointSize(3);
    const std::vector<ON_3fPoint> fpoints{{0.5f, 0.75f, 0}, {0.75f, 0.75f, 0}};
    const std::vector<ON_Color> pointColors{Opaque(255, 255, 0), Opaque(0, 255, 255)};
    // Only point 1 is in the subset, so cyan shows at pixel 28, 28 and the yellow of point 0
    // nowhere.
    m_context->DrawPointSet(fpoints, boost::none, pointColors, second, boost::none, boost::none, boost::none);
    m_context->DrawPolyline({ON_3dPoint(0.9, 0.9, 0)}, boost::none);  // one point: nothing
    Show();
    EXPECT_EQ(m_target->Rgb(28, 8), 0xFF0000u);
    EXPECT_EQ(m_target->Rgb(28, 24), 0x0000FFu);
    EXPECT_EQ(m_target->Count(0x00FF00), 0) << "line 2 is not in the subset";
    EXPECT_EQ(m_target->Rgb(28, 28), 0x00FFFFu);
    EXPECT_EQ(m_target->Count(0xFFFF00), 0);
}

}  // namespace

namespace {

// Pixel column or row of a coordinate in [-1, 1] on the 32-pixel target.
int PixelOf(double c)
{
    // 0.53 gives 1.53 * 16 = 24.48, so 24. A coordinate of exactly 1 gives 32, one past the last
    // pixel.
    return static_cast<int>((c + 1) * 16);
}

// White pixels of row y left of, at and right of column x.
struct RowSplit {
    int left = 0, at = 0, right = 0;
};
RowSplit WhiteInRow(const DibTarget& target, int y, int x)
{
    RowSplit split;
    // The conditional picks one of the three counters itself, not its value, so the increment
    // lands in the struct.
    for (int i = 0; i < target.Width(); ++i)
        if (target.Rgb(i, y) == kWhite) (i < x ? split.left : i == x ? split.at : split.right)++;
    return split;
}

TEST_F(DrawTest, CurvesDrawTheirPolylineAlsoWhenTheTransparencyTestSkipsFaces)
{
    // An L: along row 8 to column 24, then up column 24.
    ON_3dPointArray corners;
    corners.Append(ON_3dPoint(-1, -0.47, 0));
    corners.Append(ON_3dPoint(0.53, -0.47, 0));
    corners.Append(ON_3dPoint(0.53, 1, 0));
    const ON_PolylineCurve curve(corners);
    // Neither a curve nor a holder to draw from, so the call reports false.
    EXPECT_FALSE(m_context->DrawCurve(nullptr, 0.01, boost::none));
    KyvVboHolder vbo;
    EXPECT_TRUE(m_context->DrawCurve(&curve, 0.01, vbo));
    ASSERT_TRUE(vbo.IsValid());
    // At least the three corners; the number of points in between is left open.
    EXPECT_GE(vbo.GetHeader().GetElementCount(), 3u);
    EXPECT_EQ(vbo.GetHeader().GetStride(), 12u);
    Show();
    EXPECT_EQ(m_target->Rgb(4, 8), kWhite);
    EXPECT_EQ(m_target->Rgb(20, 8), kWhite);
    EXPECT_NE(m_target->Rgb(28, 8), kWhite) << "past the corner";
    EXPECT_EQ(m_target->Rgb(24, 20), kWhite);
    EXPECT_NE(m_target->Rgb(20, 20), kWhite);
    // The count of lit pixels serves as a fingerprint for the two later frames.
    const int lit = m_target->Count(kWhite);

    // Next frame: faces are skipped, the held curve is drawn without reading the curve, and so is a fresh one.
    ASSERT_TRUE(BeginFrame());
    m_context->EnableTransparencyTest(true);
    m_context->SetTransparencyTestMode(false);
    const Ky::vector4 half(1, 1, 1, 0.5f), none(0, 0, 0, 0.5f);
    // Half-transparent colours, together with the test mode set above, put the context into the
    // state where faces are skipped. The assertion below makes sure of it, or the mesh would prove
    // nothing.
    m_context->SetupMaterial(0.2f, 10.0f, half, none, half, GL_FRONT_AND_BACK);
    ASSERT_TRUE(m_context->IsSkipDrawing());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    MeshPtr mesh = Strips(1);
    m_context->DrawMesh(mesh.get(), boost::none, boost::none, boost::none, boost::none);
    // The null curve shows that the points come from the holder, and the true result that skipping
    // does not apply to curves.
    EXPECT_TRUE(m_context->DrawCurve(nullptr, 0.01, vbo));
    Show();
    EXPECT_EQ(m_target->Count(kWhite), lit) << "the mesh would cover the target";

    ASSERT_TRUE(BeginFrame());
    m_context->EnableTransparencyTest(true);
    m_context->SetTransparencyTestMode(false);
    // The same state is set up again for the new frame, this time with a curve that has to be
    // evaluated and no holder.
    m_context->SetupMaterial(0.2f, 10.0f, half, none, half, GL_FRONT_AND_BACK);
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    EXPECT_TRUE(m_context->DrawCurve(&curve, 0.01, boost::none));
    Show();
    EXPECT_EQ(m_target->Count(kWhite), lit);
}

// A bilinear triangle: its south side collapses into the apex at the bottom, its north side runs along row 24.
ON_NurbsSurface SouthSingularTriangle()
{
    // Three dimensions, not rational, order 2 and two control points each way. openNURBS stores
    // order + count - 2 knots per direction, here the two set below.
    ON_NurbsSurface surface(3, false, 2, 2, 2, 2);
    for (int dir = 0; dir < 2; ++dir) {
        surface.SetKnot(dir, 0, 0);
        surface.SetKnot(dir, 1, 1);
    }
    // Both south control points coincide, which shrinks that side to a point and makes it
    // singular.
    surface.SetCV(0, 0, ON_3dPoint(0, -0.97, 0));
    surface.SetCV(1, 0, ON_3dPoint(0, -0.97, 0));
    surface.SetCV(0, 1, ON_3dPoint(-0.97, 0.53, 0));
    surface.SetCV(1, 1, ON_3dPoint(0.97, 0.53, 0));
    return surface;
}

TEST_F(DrawTest, IsoSurfaceLeavesOutASingularSide)
{
    const ON_NurbsSurface surface = SouthSingularTriangle();
    // Sides are numbered south, east, north, west, so 0 is the collapsed one. These asserts guard
    // the shape that the counts below rely on.
    ASSERT_TRUE(surface.IsSingular(0));
    ASSERT_FALSE(surface.IsSingular(1) || surface.IsSingular(2) || surface.IsSingular(3));
    EXPECT_FALSE(m_context->DrawIsoSurface(nullptr, 0.01, 2, boost::none));
    // One curve per direction is refused; two, the opposite sides, is the least that is accepted.
    EXPECT_FALSE(m_context->DrawIsoSurface(&surface, 0.01, 1, boost::none));

    std::vector<KyvVboHolder> vbos;
    EXPECT_TRUE(m_context->DrawIsoSurface(&surface, 0.01, 2, vbos));
    // Direction 0 gives the north side only; direction 1 the west and east sides.
    ASSERT_EQ(vbos.size(), 3u);
    for (const KyvVboHolder& vbo : vbos) EXPECT_TRUE(vbo.IsValid());
    Show();
    // Rows 24 and 8: the first holds the north side, the second cuts both slanted sides well away
    // from the apex.
    const int north = PixelOf(0.53), middle = PixelOf(-0.47);
    EXPECT_EQ(m_target->Rgb(16, north), kWhite);
    EXPECT_EQ(m_target->Rgb(6, north), kWhite);
    EXPECT_EQ(m_target->Rgb(26, north), kWhite);
    const RowSplit sides = WhiteInRow(*m_target, middle, 16);
    EXPECT_GT(sides.left, 0);
    EXPECT_GT(sides.right, 0);
    EXPECT_EQ(sides.at, 0) << "no iso-curve runs across the middle with count 2";
    const int lit = m_target->Count(kWhite);

    // The held curves are drawn again without the surface; without holders the same picture is drawn.
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    // Neither the surface nor the count is looked at once the holders are valid, so null and 0
    // still draw all three curves.
    EXPECT_TRUE(m_context->DrawIsoSurface(nullptr, 0.01, 0, vbos));
    EXPECT_EQ(vbos.size(), 3u);
    Show();
    EXPECT_EQ(m_target->Count(kWhite), lit);
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    EXPECT_TRUE(m_context->DrawIsoSurface(&surface, 0.01, 2, boost::none));
    Show();
    EXPECT_EQ(m_target->Count(kWhite), lit);

    // Count 3 adds the middle curves: v = 0.5 across the middle row, u = 0.5 down the centre to the apex.
    ASSERT_TRUE(BeginFrame());
    m_context->DisableLighting();
    glColor3f(1, 1, 1);
    std::vector<KyvVboHolder> three;
    EXPECT_TRUE(m_context->DrawIsoSurface(&surface, 0.01, 3, three));
    // Three curves in each direction, less the singular south side: 3 + 3 - 1 = 5.
    EXPECT_EQ(three.size(), 5u);
    Show();
    // The centre column meets v = 0.5 here, halfway between -0.97 and 0.53, which is row 12. With
    // count 2 neither middle curve exists to light it.
    EXPECT_EQ(m_target->Rgb(16, PixelOf(-0.22)), kWhite);
}

}  // namespace
