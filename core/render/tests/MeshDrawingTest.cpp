// Mesh shapes drawn in the ordinary frame, read back from the DIB: lighting and materials, colours, textures,
// overlays, screening, and the lighting switch left consistent after the normal lines.
#include <GL/glew.h>

#include <atlimage.h>

#include <cmath>
#include <thread>

#include "DrawerTestSupport.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymTexture.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvTextureManager.h"

namespace {

using namespace KyRenderTest;
using boost::intrusive_ptr;
using Ky::KyaMesh;
using Ky::KyvModelDrawer;
using T = Ky::KyaMeshPrimitive::TriangleIndex;

// Splits 0xRRGGBB into its channels; 0x28C878 gives {40, 200, 120}. No inner parentheses are
// needed, as a shift binds tighter than &.
std::array<int, 3> Rgb(std::uint32_t rgb)
{
    return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
}

// All four pixels are equal, so neither texture filtering nor the row order of the image can
// change a sampled colour.
std::shared_ptr<const CImage> SolidImage(BYTE r, BYTE g, BYTE b)
{
    auto image = std::make_shared<CImage>();
    image->Create(2, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image->SetPixelRGB(x, y, r, g, b);
    return image;
}

// Vertex i gets corner i of the unit square, because the UV indices are a copy of the vertex
// indices. The mesh must already have its vertex index array, with indices no greater than 3;
// otherwise the copy dereferences null or points past the four UVs.
void AddUvs(KyaMesh& mesh)
{
    mesh.SetTextureUVArray(
        std::make_shared<std::vector<ON_2dPoint>>(std::vector<ON_2dPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    mesh.SetTextureUVIndexArray(std::make_shared<std::vector<T>>(*mesh.GetVertexIndexArray()));
}

// Takes 3 ms for each image, so that a 1 ms budget is spent by the first.
class SlowTextures : public Ky::KyvTextureManager {
public:
    std::shared_ptr<const ATL::CImage> LoadImageW(const Ky::KymTexture* texture) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return KyvTextureManager::LoadImageW(texture);
    }
};

class SlowTextureDrawer : public KyvModelDrawer {
    // The drawer has no texture manager until Initialize has run, so a test that swaps in this
    // drawer must call Initialize itself before drawing.
    Ky::KyvTextureManager* OnCreateTextureManager() override { return new SlowTextures; }
};

class MeshDrawingTest : public DrawerTest {
protected:
    intrusive_ptr<Ky::KymMemTexture> Texture(std::shared_ptr<const CImage> image)
    {
        auto texture = m_model->Create<Ky::KymMemTexture>();
        texture->SetImage(std::move(image));
        return texture;
    }
    // Slot 0 is the front and slot 1 the back. Without a back colour slot 1 is left untouched, and
    // the front material then serves both sides. With one, slot 1 gets its defaults first and its
    // diffuse colour afterwards.
    intrusive_ptr<Ky::KymMaterial> Material(const ON_Color& front, const ON_Color* back = nullptr)
    {
        auto material = m_model->Create<Ky::KymMaterial>();
        material->GetModifiablePrimitive(0)->SetDiffuse(front);
        if (back) {
            material->SetDefault(1);
            material->GetModifiablePrimitive(1)->SetDiffuse(*back);
        }
        return material;
    }
    int CountWhite() const { return m_target->Count(kWhite); }
};

TEST_F(MeshDrawingTest, BoxFacesTakeTheFixedFunctionColorOfTheirNormal)
{
    intrusive_ptr<KyaMesh> box(new KyaMesh);
    box->SetDataAsBox(ON_BoundingBox(ON_3dPoint(-1, -1, -1), ON_3dPoint(1, 1, 1)));
    AddMesh(*AddBody(), box);
    ON_Xform rx, ry;
    rx.Rotation(0.6, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0));
    ry.Rotation(-0.5, ON_3dVector(0, 1, 0), ON_3dPoint(0, 0, 0));
    // The rotation about y acts first, then the one about x. In eye space the +x, +y and +z
    // normals get z of about 0.40, 0.56 and 0.72, so exactly these three faces look at the viewer
    // and their opposites are turned away.
    m_modelView = rx * ry;
    const ON_3dVector normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<std::pair<ON_3dVector, std::array<int, 3>>> visible;
    // The expected colours are worked out inside the frame callback, where the GL context is
    // current; they are compared only after DrawFrame has returned and the pixels can be read.
    DrawFrame([&] {
        for (const ON_3dVector& n : normals) {
            const ON_3dVector eye = m_modelView * n;
            if (eye.z > 0.1) visible.emplace_back(eye, LitColor(eye, GL_FRONT));
        }
    });
    ASSERT_EQ(visible.size(), 3u);
    // The box reaches from -1 to 1, so the centre of a face is its own unit normal. The rotated
    // normal therefore serves twice: as the lighting direction and, by its x and y, as the place
    // to sample.
    for (const auto& [eye, expected] : visible) EXPECT_TRUE(Near(At(eye.x, eye.y), expected)) << eye.x << " " << eye.y;
    // Three differently lit faces.
    EXPECT_NE(Rgb(At(visible[0].first.x, visible[0].first.y)), Rgb(At(visible[1].first.x, visible[1].first.y)));
}

TEST_F(MeshDrawingTest, MaterialsFrontAndBack)
{
    auto body = AddBody();
    auto front = AddMesh(*body, Quad(0, true, true, 0.9, -1.0));
    auto behind = AddMesh(*body, Quad(0, false, true, 0.9, 1.0));
    const ON_Color red(200, 0, 0), blue(0, 0, 200);
    auto oneSided = Material(red);
    front->SetMaterial(oneSided);
    behind->SetMaterial(oneSided);
    std::array<int, 3> lit{};
    DrawFrame([&] { lit = LitColor(ON_3dVector(0, 0, 1), GL_FRONT); });
    // One material for both sides: seen from behind the quad looks the same.
    EXPECT_TRUE(Near(At(-1, 0), lit));
    EXPECT_TRUE(Near(At(1, 0), lit));
    // Agreement with the expected colour would also hold if both were grey, so the red excess
    // confirms that the material's diffuse colour took part.
    EXPECT_GT(lit[0], lit[2] + 50);

    // Only the mesh on the right gets the new material. The left one keeps the shared red
    // material, so its pixel must still match the colour from the first frame.
    behind->SetMaterial(Material(red, &blue));
    std::array<int, 3> backLit{};
    DrawFrame([&] { backLit = LitColor(ON_3dVector(0, 0, 1), GL_BACK); });
    EXPECT_TRUE(Near(At(1, 0), backLit));
    EXPECT_GT(backLit[2], backLit[0] + 50);
    EXPECT_TRUE(Near(At(-1, 0), lit));
}

TEST_F(MeshDrawingTest, PerCornerColors)
{
    auto quad = Quad(0, true, false);
    // Two colours are indexed once per corner: triangle 0 uses colour 0 at all three corners and
    // triangle 1 uses colour 1. The sample at lower right falls into triangle 0 and the one at
    // upper left into triangle 1. The quad has no normals, so it is drawn unlit and the colours
    // must match exactly.
    quad->SetColorArray(std::make_shared<std::vector<ON_Color>>(
        std::vector<ON_Color>{ON_Color(255, 0, 0, 255), ON_Color(0, 255, 0, 255)}));
    quad->SetColorIndexArray(
        std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::vector<T>{{{0, 0, 0}}, {{1, 1, 1}}}));
    AddMesh(*AddBody(), quad);
    // Per-corner colours must not leave GL_COLOR_MATERIAL on, or later glColor calls would
    // overwrite the material of lit shapes.
    DrawFrame([&] { EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)); });
    EXPECT_EQ(At(0.5, -0.5), 0xFF0000u);
    EXPECT_EQ(At(-0.5, 0.5), 0x00FF00u);
}

TEST_F(MeshDrawingTest, TexturedQuadModulatesTheLitWhiteMaterial)
{
    auto quad = Quad(0, true);
    AddUvs(*quad);
    auto mesh = AddMesh(*AddBody(), quad);
    mesh->SetTexture(Texture(SolidImage(40, 200, 120)));
    mesh->SetMaterial(Material(ON_Color(200, 0, 0)));
    std::array<int, 3> lit{};
    DrawFrame([&] {
        // The material's diffuse colour gave way to white under the texture.
        float diffuse[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        // Green is the telling channel: the mesh's own material has green 0, so 1.0 can only come
        // from the white replacement.
        EXPECT_EQ(diffuse[1], 1.0f);
        lit = LitColor(ON_3dVector(0, 0, 1), GL_FRONT);
    });
    const int texel[3] = {40, 200, 120};
    std::array<int, 3> expected{};
    // Modulation multiplies the lit colour by the texel on a 0 to 255 scale, and adding 127 rounds
    // to the nearest integer. With 200 for both, 40127 / 255 gives 157, where plain integer
    // division would give 156.
    for (int i = 0; i < 3; ++i) expected[i] = (lit[i] * texel[i] + 127) / 255;
    EXPECT_TRUE(Near(At(0, 0), expected, 4));
}

// The material an imported part on a black layer gets: diffuse black, specular (128, 128, 128), shine 80.64 (GL
// shininess (1 - 80.64 / 255) x 128 = 87.5). Under the default light a curved face shows a small grey highlight
// where its normal is the half vector of the light and the viewer, and is black elsewhere.
TEST_F(MeshDrawingTest, ABlackLayerMaterialShowsItsSpecularHighlight)
{
    // A hemisphere of radius 1.5 facing the viewer, its normals those of the sphere.
    boost::intrusive_ptr<KyaMesh> dome(new KyaMesh);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto normals = std::make_shared<std::vector<ON_3dVector>>();
    std::vector<T> triangles;
    const int rings = 48, segments = 96;
    // The rings run from the pole (i = 0) to the rim (i = 48), both included, which makes 49 rings
    // of 96 vertices. Ring 0 is 96 copies of the pole. Each vertex is pushed together with its
    // normal, so one index fits both arrays.
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double polar = 0.5 * ON_PI * i / rings, azimuth = 2 * ON_PI * j / segments;
            const ON_3dVector n(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                                std::cos(polar));
            vertices->push_back(ON_3dPoint(0, 0, 0) + 1.5 * n);
            normals->push_back(n);
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The remainder joins the last segment to the first: for j = 95, b is vertex 0 of the
            // ring again, so the dome has no seam. Both triangles run anticlockwise seen from the
            // viewer. At the pole a and b coincide, so the second triangle there has no area.
            const std::size_t a = std::size_t(i * segments + j), b = std::size_t(i * segments + (j + 1) % segments);
            triangles.push_back({{a, a + segments, b + segments}});
            triangles.push_back({{a, b + segments, b}});
        }
    dome->SetVertexArray(vertices);
    dome->SetVertexIndexArray(std::make_shared<std::vector<T>>(triangles));
    dome->SetNormalArray(normals);
    dome->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(triangles));
    auto material = m_model->Create<Ky::KymMaterial>();
    ON_Material& front = *material->GetModifiablePrimitive(0);
    // With diffuse, ambient and emission all black, the specular term is the only one that can
    // light a pixel.
    front.SetDiffuse(ON_Color(0, 0, 0, 255));
    front.SetAmbient(ON_Color(0, 0, 0, 255));
    front.SetEmission(ON_Color(0, 0, 0, 255));
    front.SetSpecular(ON_Color(128, 128, 128, 255));
    front.SetShine(80.64);
    AddMesh(*AddBody(), dome)->SetMaterial(material);
    float shininess = 0, specular[4] = {};
    DrawFrame([&] {
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    });
    EXPECT_NEAR(shininess, 87.5, 0.1);
    EXPECT_NEAR(specular[0], 128 / 255.0, 1e-3);
    // The half vector of the default light (-1, 1, 5) and the viewer along +z.
    ON_3dVector light(-1, 1, 5), half;
    light.Unitize();
    // The sum of the two unit vectors points halfway between them; normalised it is about (-0.097,
    // 0.097, 0.990). The dome's normal equals this at 1.5 times the vector, so the peak is sampled
    // near (-0.146, 0.146). There the specular factor is 1 and the colour is the full 128.
    half = light + ON_3dVector(0, 0, 1);
    half.Unitize();
    const std::uint32_t peak = At(1.5 * half.x, 1.5 * half.y);
    EXPECT_TRUE(Near(peak, {128, 128, 128}, 12));
    // Far from it, towards the rim, the face is black; the highlight is small.
    EXPECT_EQ(At(0, -1.4), 0u);
    int lit = 0;
    // The highlight is grey, so the blue byte alone tells its brightness. Pixels above 16 must
    // exist but fill less than a twentieth of the frame; a shininess that was lost or far too low
    // would spread the light over more of the dome.
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
            if ((m_target->Rgb(x, y) & 0xFF) > 16) ++lit;
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, kFrame * kFrame / 20);
}

TEST_F(MeshDrawingTest, ATextureSkippedByTheBudgetDrawsTheMaterial)
{
    // The fixture's drawer is replaced before any shape is drawn. Initialize comes first because
    // it creates the texture manager that the budget is meant for.
    m_drawer = std::make_shared<SlowTextureDrawer>();
    m_drawer->Initialize();
    // The budget is 1 ms and loading one image sleeps for 3 ms. The first mesh's texture uses the
    // budget up, so the second mesh's texture is skipped and the skipped count is 1. The two
    // meshes are added in this order so that the one with the red material comes second.
    m_drawer->LimitCreateTextureTime(1);
    auto body = AddBody();
    auto first = Quad(0, true, true, 0.9, -1.0), second = Quad(0, true, true, 0.9, 1.0);
    AddUvs(*first);
    AddUvs(*second);
    auto a = AddMesh(*body, first);
    auto b = AddMesh(*body, second);
    a->SetTexture(Texture(SolidImage(0, 0, 255)));
    b->SetTexture(Texture(SolidImage(0, 0, 255)));
    b->SetMaterial(Material(ON_Color(200, 0, 0)));
    std::array<int, 3> untextured{};
    DrawFrame([&] { untextured = LitColor(ON_3dVector(0, 0, 1), GL_FRONT); });
    EXPECT_EQ(m_drawer->GetTextureManager()->GetSkippedCount(), 1u);
    EXPECT_TRUE(Near(At(1, 0), untextured));
    EXPECT_GT(untextured[0], 100);
    // The first one is textured blue.
    const auto textured = Rgb(At(-1, 0));
    // A texel with red 0 makes red exactly 0 under modulation, whatever the light. The default
    // material untextured would leave some red.
    EXPECT_EQ(textured[0], 0);
    EXPECT_GT(textured[2], 50);
}

TEST_F(MeshDrawingTest, FacetEdgesAndVerticesAreWhiteOverTheFaces)
{
    AddMesh(*AddBody(), Quad(0, true));
    DrawFrame();
    EXPECT_EQ(CountWhite(), 0);
    EXPECT_EQ(m_drawer->GetFacetVertexSize(), -1.0);

    m_drawer->SetShowFacetEdges(true);
    DrawFrame();
    // Four sides and the diagonal, about 32 pixels each.
    EXPECT_GT(CountWhite(), 100);
    // Equal x and y put this pixel on the diagonal from lower left to upper right, which is the
    // edge shared by the two triangles. The next sample lies inside triangle 0, away from the
    // edges, and keeps the face colour.
    EXPECT_EQ(At(Centre(24), Centre(24)), kWhite);
    EXPECT_NE(At(0.5, -0.5), kWhite);

    m_drawer->SetShowFacetEdges(false);
    m_drawer->SetFacetVertexSize(3.0);
    float pointSize = 0;
    DrawFrame([&] { glGetFloatv(GL_POINT_SIZE, &pointSize); });
    // The point size of 3 has to be reset to GL's default of 1 after the vertices, or points drawn
    // later would inherit it.
    EXPECT_EQ(pointSize, 1.0f);
    // A 3 x 3 point at each of the four corners.
    EXPECT_GE(CountWhite(), 4 * 4);
    EXPECT_LE(CountWhite(), 4 * 9);
    EXPECT_EQ(At(Centre(16), Centre(16)), kWhite);
    EXPECT_NE(At(0, 0), kWhite);
}

TEST_F(MeshDrawingTest, NormalLinesTakeTheHueOfTheirDirection)
{
    // Seen from the front: model z is up on the screen, model x to the right.
    m_modelView.Rotation(-ON_PI / 2, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0));
    // The third vertex of each triangle sits on a pixel centre, so the vertical or horizontal line
    // drawn from it runs through the middle of the pixels sampled below.
    const double a = Centre(16), b = Centre(32), c = Centre(48), low = Centre(16), mid = Centre(24), high = Centre(32);
    intrusive_ptr<KyaMesh> mesh(new KyaMesh);
    mesh->SetVertexArray(std::make_shared<std::vector<ON_3dPoint>>(std::vector<ON_3dPoint>{{-1.5, 0, -1},
                                                                                           {-0.5, 0, -1},
                                                                                           {a, 0, high},  // up
                                                                                           {-0.5, 0, 1},
                                                                                           {0.5, 0, 1},
                                                                                           {b, 0, mid},  // down
                                                                                           {0.5, 0, -1.5},
                                                                                           {0.5, 0, -0.5},
                                                                                           {c, 0, low}}));  // right
    mesh->SetVertexIndexArray(std::make_shared<std::vector<T>>(std::vector<T>{{{0, 1, 2}}, {{3, 4, 5}}, {{6, 7, 8}}}));
    mesh->SetNormalArray(
        std::make_shared<std::vector<ON_3dVector>>(std::vector<ON_3dVector>{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}}));
    // A plain list holds one index per triangle, so all three corners of a triangle share one
    // normal. The colour and dome tests pass index triples instead, one index per corner.
    mesh->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>{0, 1, 2}));
    AddMesh(*AddBody(), mesh);
    m_drawer->SetShowNormalVectors(true);
    m_drawer->SetPointSetNormalSize(0.5);
    DrawFrame();
    // The samples lie 0.25 from the vertex along its normal, within a line sized 0.5, and outside
    // the triangle itself. Up gives red, down blue and right green.
    EXPECT_EQ(At(a, high + 0.25), 0xFF0000u);
    EXPECT_EQ(At(b, mid - 0.25), 0x0000FFu);
    EXPECT_EQ(At(c + 0.25, low), 0x00FF00u);
    // Drawn again from the holders.
    DrawFrame();
    EXPECT_EQ(At(a, high + 0.25), 0xFF0000u);
}

TEST_F(MeshDrawingTest, ShapeColorBlendsTheTextureAndTheEnvironmentModeComesBack)
{
    auto quad = Quad(0, true);
    AddUvs(*quad);
    auto mesh = AddMesh(*AddBody(), quad);
    mesh->SetTexture(Texture(SolidImage(255, 255, 255)));
    mesh->SetColor(ON_Color(0, 255, 0, 255));
    m_drawer->SetDrawMeshByShapeColor(true);
    GLint mode = 0;
    DrawFrame([&] { glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode); });
    // The blending mode is needed only while the shape colour is drawn. If it stayed set, the next
    // textured mesh would be blended instead of multiplied by its light.
    EXPECT_EQ(mode, GL_MODULATE);
    // A white texel takes the environment colour wholly.
    EXPECT_EQ(At(0, 0), 0x00FF00u);

    m_drawer->SetDrawMeshByShapeColor(false);
    DrawFrame();
    EXPECT_NE(At(0, 0), 0x00FF00u);
}

TEST_F(MeshDrawingTest, ScreeningDrawsTheOperatorsHalfCulledWithoutOverlays)
{
    // Four quads side by side, two triangles each; triangle 2 faces away from the viewer.
    intrusive_ptr<KyaMesh> strip(new KyaMesh);
    auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
    auto faces = std::make_shared<std::vector<T>>();
    for (int i = 0; i < 4; ++i) {
        const std::size_t v = vertices->size();
        // The quads are 0.8 wide with gaps of 0.2: -1.9 to -1.1, -0.9 to -0.1, 0.1 to 0.9 and 1.1
        // to 1.9. Quad i holds triangle 2i at its lower right and triangle 2i + 1 at its upper
        // left.
        const double x0 = -1.9 + i, x1 = x0 + 0.8;
        vertices->insert(vertices->end(), {{x0, -0.5, 0}, {x1, -0.5, 0}, {x1, 0.5, 0}, {x0, 0.5, 0}});
        faces->push_back(i == 1 ? T{{v, v + 2, v + 1}} : T{{v, v + 1, v + 2}});
        faces->push_back(T{{v, v + 2, v + 3}});
    }
    strip->SetVertexArray(vertices);
    strip->SetVertexIndexArray(faces);
    // The reversed triangle's normal points away with it: lit from behind through two-sided lighting.
    strip->SetNormalArray(std::make_shared<std::vector<ON_3dVector>>(std::vector<ON_3dVector>{{0, 0, 1}, {0, 0, -1}}));
    strip->SetNormalIndexArray(
        std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(std::vector<std::size_t>{0, 0, 1, 0, 0, 0, 0, 0}));
    auto body = AddBody();
    AddMesh(*body, strip);
    m_drawer->SetShowFacetEdges(true);
    m_drawer->SetScreeningOperator(std::make_shared<KeepHalf>());
    DrawFrame();
    // Both samples are relative to the quad's left edge. At 0.6 across, the diagonal is at y =
    // 0.25, so y = -0.3 is in the lower triangle. At 0.2 across it is at y = -0.25, so y = 0.3 is
    // in the upper one.
    auto lower = [&](int i) { return At(-1.9 + i + 0.6, -0.3); };
    auto upper = [&](int i) { return At(-1.9 + i + 0.2, 0.3); };
    for (int i = 0; i < 4; ++i) EXPECT_NE(upper(i), 0u) << i;
    EXPECT_NE(lower(1), 0u);
    EXPECT_GT(CountWhite(), 0);

    // Screening: triangles 0, 2, 4, 6, back faces culled, no facet edges; a mesh never drawn in full shows nothing.
    auto late = AddMesh(*body, Quad(0, true, true, 0.4, 0.0));
    late->SetName(L"late");
    m_drawer->SetScreening(true);
    DrawFrame();
    EXPECT_EQ(CountWhite(), 0);
    for (int i : {0, 2, 3}) {
        EXPECT_NE(lower(i), 0u) << i;
        EXPECT_EQ(upper(i), 0u) << i;
    }
    // Triangle 2 is among those kept, but it faces away and is culled, so the pixel that two-sided
    // lighting coloured in the full frame is now empty.
    EXPECT_EQ(lower(1), 0u);
    EXPECT_EQ(At(0.0, 0.8 - 0.5 + 0.05), 0u);

    // Without the permission the same frame is drawn in full again.
    m_drawer->SetScreeningPermission(false);
    DrawFrame();
    EXPECT_NE(upper(0), 0u);
    EXPECT_NE(At(0.0, 0.35), 0u);
}

TEST_F(MeshDrawingTest, EachChunkDrawsItsOwnRange)
{
    // Two chunks of one triangle each, as a mesh beyond 2^30 bytes of corner records would get.
    auto mesh = AddMesh(*AddBody(), Quad(0, true));
    // The cache is linked by hand before the first frame, so that its split can be set while the
    // holders are still empty. The frame then fills the holders according to that split.
    KyvModelDrawer::MeshDisplayCacheCreator creator(m_drawer.get(), mesh->GetPrimitive().get());
    auto* cache = dynamic_cast<KyvModelDrawer::MeshDisplayCache*>(m_drawer->LinkDisplayCache(mesh.get(), &creator));
    ASSERT_NE(cache, nullptr);
    // A chunk end is the index of the first triangle after it, and the last chunk's end is
    // implied. One entry therefore means two chunks: triangle 0 and triangle 1. The holder lists
    // need one entry per chunk.
    cache->chunkEnds = {1};
    cache->chunkHolders.resize(2);
    cache->edgeIndexHolders.resize(2);
    m_drawer->SetShowNormalVectors(true);
    m_drawer->SetPointSetNormalSize(0.5);
    std::array<int, 3> lit{};
    DrawFrame([&] { lit = LitColor(ON_3dVector(0, 0, 1), GL_FRONT); });
    // If the frame had replaced the cache, the counts below would be read through a stale pointer,
    // so this has to be a fatal assertion.
    ASSERT_EQ(m_drawer->FindLinkedDisplayCache(mesh.get()), cache);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cache->chunkHolders[i].GetHeader().GetElementCount(), 3u) << i;
        // Three corners' lines of two ends each: the chunk's range times 3.
        ASSERT_EQ(cache->normalLineHolders.size(), 2u);
        EXPECT_EQ(cache->normalLineHolders[i].GetHeader().GetElementCount(), 6u) << i;
    }
    EXPECT_TRUE(Near(At(0.5, -0.5), lit));
    // The upper left pixel belongs to the second chunk. It would stay empty if that chunk drew the
    // first one's range again.
    EXPECT_TRUE(Near(At(-0.5, 0.5), lit));
}

TEST_F(MeshDrawingTest, AMeshWithoutNormalsAfterNormalLinesIsUnlit)
{
    auto body = AddBody();
    // The mesh with normals comes first, so that its normal lines, which need lighting off, are
    // drawn before the mesh without normals chooses its own lighting state.
    AddMesh(*body, Quad(0, true, true, 0.9, -1.0));
    auto flat = AddMesh(*body, Quad(0, true, false, 0.9, 1.0));
    flat->SetColor(ON_Color(255, 0, 255, 255));
    m_drawer->SetShowFacetEdges(true);
    m_drawer->SetShowNormalVectors(true);
    m_drawer->SetDrawMeshByShapeColor(true);
    bool glLit = true, cachedLit = true;
    DrawFrame([&] {
        glLit = glIsEnabled(GL_LIGHTING);
        cachedLit = m_context->IsEnabledLighting();
    });
    // The context's answer and GL's must agree; a switch that relies on a wrong remembered state
    // could skip a call that is needed.
    EXPECT_EQ(glLit, cachedLit);
    // Unlit, the quad shows its colour; lit, it would show the default material.
    EXPECT_EQ(At(1.5, -0.5), 0xFF00FFu);
    EXPECT_EQ(At(0.5, 0.5), 0xFF00FFu);
}

}  // namespace
