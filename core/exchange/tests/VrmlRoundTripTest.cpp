// Export, import and conversion in a row, plain and gzipped: what the writer wrote comes back shape for shape, in
// body coordinates (no instance transform is written).
#include <KyaMeshPrimitive.h>

#include <cmath>

#include "VrmlTestSupport.h"
#include "kyexchange/KyxRhinoIO.h"
#include "kyexchange/VRMLExporter.h"
#include "kyexchange/VRMLToKyModelConverter.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymMaterial.h"
#include "kymodel/KymModel.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytest/SolidBodies.h"
#include "kytest/TestData.h"

namespace {

using namespace Ky;
using boost::intrusive_ptr;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// One shape as the writer sees it: its triangles' corner points (or polyline / point-set points) and attributes.
struct Expected {
    // The four arrays below run in parallel, one entry for each triangle. An attribute the shape
    // does not have leaves its array empty, and the comparison relies on that.
    enum Kind { mesh, polyline, points } kind = mesh;
    std::vector<std::array<ON_3dPoint, 3>> corners;
    std::vector<std::array<ON_3dVector, 3>> normals;
    std::vector<std::array<ON_Color, 3>> colors;
    std::vector<std::array<ON_2dPoint, 3>> uvs;
    // Used by polylines and by point sets, with the kind telling them apart.
    std::vector<ON_3dPoint> line;
    // Not owned: the material belongs to the model, which must live as long as the list of
    // expected shapes.
    const ON_Material* material = nullptr;
    // Set for polylines only.
    ON_Color color;
};

// T is named by the caller, as it cannot be deduced from the arguments. The index array comes in
// two forms, one index for each triangle or three.
template <class T, class Array>
std::array<T, 3> Corners(const Array& values, const std::shared_ptr<const KyaMeshPrimitive::IndexArray>& index,
                         size_t t)
{
    // With one index for each triangle the value is repeated at the three corners, so both forms
    // compare alike. The indices {1, 0} give triangle 0 the value 1 everywhere. The pointer form
    // of get returns null for the other alternative instead of throwing.
    if (const auto* perFace = boost::get<std::vector<size_t>>(index.get())) {
        const T& v = values[(*perFace)[t]];
        return {v, v, v};
    }
    const auto& c = boost::get<std::vector<TriangleIndex>>(*index)[t];
    return {values[c.index[0]], values[c.index[1]], values[c.index[2]]};
}

// The triangles of `mesh` (whose index arrays may index `shared`'s arrays, as a face mesh does its body's).
Expected ExpectMesh(const KyaMeshPrimitive& mesh, const KyaMeshPrimitive& shared, const ON_Material* material)
{
    Expected e;
    e.material = material;
    // The positions come from shared but the indices from mesh, so the indices have to refer to
    // the arrays of shared. For a mesh that stands alone the caller passes it twice.
    const auto& vertices = *shared.GetVertexArray();
    for (size_t t = 0; t < mesh.GetVertexIndexArray()->size(); ++t) {
        const auto& tri = (*mesh.GetVertexIndexArray())[t];
        e.corners.push_back({vertices[tri.index[0]], vertices[tri.index[1]], vertices[tri.index[2]]});
        // An attribute counts only if both its values and its indices are there.
        if (shared.GetNormalArray() && mesh.GetNormalIndexArray())
            e.normals.push_back(Corners<ON_3dVector>(*shared.GetNormalArray(), mesh.GetNormalIndexArray(), t));
        if (shared.GetColorArray() && mesh.GetColorIndexArray())
            e.colors.push_back(Corners<ON_Color>(*shared.GetColorArray(), mesh.GetColorIndexArray(), t));
        // Texture coordinates are taken from the mesh itself, not from shared, and are indexed by
        // corner in each case.
        if (mesh.GetTextureUVArray() && mesh.GetTextureUVIndexArray()) {
            const auto& uv = *mesh.GetTextureUVArray();
            const auto& c = (*mesh.GetTextureUVIndexArray())[t];
            e.uvs.push_back({uv[c.index[0]], uv[c.index[1]], uv[c.index[2]]});
        }
    }
    return e;
}

// What the writer writes for the tree below `instance`, in its order.
void ExpectTree(const intrusive_ptr<KymInstance>& instance, const ProxyMeshMapKey& key, std::vector<Expected>& out)
{
    // A hidden instance hides its whole subtree, as the return comes before the descent. Child
    // instances come before the body of the instance itself. The order matters because Check pairs
    // the shapes by position.
    if (!instance->IsVisible()) return;
    if (const auto assembly = instance->GetChildAssembly())
        for (const auto& child : assembly->GetChildInstances()) ExpectTree(child, key, out);
    const auto body = instance->GetChildBody();
    if (!body) return;
    for (const auto& shape : body->GetShapes()) {
        if (auto* m = dynamic_cast<KymMesh*>(shape.get())) {
            // A mesh without triangles is not expected in the file, and counting it would shift
            // the pairs behind it.
            if (m->GetPrimitive()->GetVertexIndexArray()->empty()) continue;
            out.push_back(ExpectMesh(*m->GetPrimitive(), *m->GetPrimitive(),
                                     m->GetMaterial() ? m->GetMaterial()->GetPrimitive(0).get() : nullptr));
        } else if (auto* p = dynamic_cast<KymPolyline*>(shape.get())) {
            Expected e;
            e.kind = Expected::polyline;
            e.line = p->GetPoints();
            e.color = p->GetColor();
            out.push_back(e);
        } else if (auto* s = dynamic_cast<KymPointSet*>(shape.get())) {
            // Just the points of a set are noted, so its colours take no part in the comparison.
            Expected e;
            e.kind = Expected::points;
            for (const auto& q : s->GetPoints()) e.line.emplace_back(q);
            out.push_back(e);
        }
    }
    // The faces follow as a second pass, after the other shapes of the body, whatever their place
    // in the shape list. The search fills the pair with the cached mesh. Without one that
    // satisfies the key the faces add nothing.
    std::pair<ProxyMeshMapKey, intrusive_ptr<KymMesh>> found{key, nullptr};
    if (!body->FindProxyMeshOfSatisfyTolerance(key, found)) return;
    const auto* tessellation = dynamic_cast<const KyaMeshBody*>(found.second->GetPrimitive().get());
    // An ASSERT only leaves this function, not the test that called it. It also needs a function
    // returning void, which is why the list is handed in as a parameter.
    ASSERT_TRUE(tessellation);
    for (const auto& shape : body->GetShapes()) {
        if (auto* face = dynamic_cast<KymFace*>(shape.get())) {
            const auto faceMesh = tessellation->GetTessellatedFace(intrusive_ptr<const KymFace>(face));
            if (!faceMesh) continue;
            // The mesh of a face has its own indices into the arrays of the whole tessellation,
            // hence the two arguments. No material is noted for faces, so Check skips that part
            // for them.
            out.push_back(ExpectMesh(*faceMesh, *tessellation, nullptr));
        }
    }
}

// Half the length of the cross product of two sides. For (0,0,0), (1,0,0), (1,1,0) the product is
// (0,0,1), and the area is 0.5.
double Area(const std::array<ON_3dPoint, 3>& t)
{
    return 0.5 * ON_CrossProduct(t[1] - t[0], t[2] - t[0]).Length();
}

// Gives the allowance for the area: a corner moved by a small distance changes the area by about
// that distance times the sides it touches.
double Perimeter(const std::array<ON_3dPoint, 3>& t)
{
    return t[0].DistanceTo(t[1]) + t[1].DistanceTo(t[2]) + t[2].DistanceTo(t[0]);
}

class VrmlRoundTrip : public KyTest::TempDirTest {
protected:
    // Returns the instance already hung below the root; no transform is set on it.
    intrusive_ptr<KymInstance> AddBody(const intrusive_ptr<KymBody>& body)
    {
        auto instance = m_model->Create<KymInstance>();
        instance->SetChildBody(body);
        m_model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);
        return instance;
    }
    intrusive_ptr<KymBody> Body(std::initializer_list<intrusive_ptr<KymShape>> shapes)
    {
        auto body = m_model->Create<KymBody>();
        for (const auto& s : shapes) body->AddShape(s);
        return body;
    }

    // Export, import, convert; then shape for shape against what the writer was given.
    void Check(const std::string& name, const ProxyMeshMapKey& key)
    {
        std::vector<Expected> expected;
        ExpectTree(m_model->GetRootInstance(), key, expected);
        // Without this an empty model would pass, since the loops below would compare nothing.
        ASSERT_FALSE(expected.empty());
        ON_BoundingBox box;
        m_model->GetBoundingBox(box, false, true);
        // The largest coordinate counts, not the size of the box, because rounding to a fixed
        // number of digits errs in proportion to the value. At 1000, six digits go in steps of
        // 0.01, which is also the tolerance for that scale. The 1e-9 keeps the scale above zero
        // for a model at the origin.
        const double scale = std::max({std::abs(box.m_min.x), std::abs(box.m_min.y), std::abs(box.m_min.z),
                                       std::abs(box.m_max.x), std::abs(box.m_max.y), std::abs(box.m_max.z), 1e-9});
        const double tolerance = 1e-5 * scale;
        VRMLExporter exporter;
        // The exporter gets the two tolerances of the key with which the expected faces were
        // looked up, so that both sides mean the same cached tessellation.
        exporter.SetDistTol(key.m_dFirst);
        exporter.SetCircleDivTol(key.m_dSecond);
        const auto path = m_tmp / name;
        ASSERT_TRUE(exporter.Export(intrusive_ptr<const KymModel>(m_model), path.wstring().c_str(), nullptr));
        VRMLImporterNS::VRMLImporter importer;
        VrmlTest::CountingObserver observer;
        ASSERT_TRUE(importer.Import(path.string().c_str(), observer)) << importer.GetErrLog();
        auto target = KymModel::CreateModel();
        VRMLImporterNS::VRMLToKyModelConverter converter;
        VrmlTest::Shapes shapes;
        VrmlTest::Collect(converter.Convert(&importer, target), shapes);
        // The pairs are made by index from here on, so the counts must agree first.
        ASSERT_EQ(shapes.all.size(), expected.size());
        double totalBefore = 0, totalAfter = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("shape " + std::to_string(k));
            const Expected& e = expected[k];
            if (e.kind == Expected::polyline) {
                auto* line = dynamic_cast<KymPolyline*>(shapes.all[k].get());
                ASSERT_TRUE(line);
                ASSERT_EQ(line->GetPoints().size(), e.line.size());
                for (size_t i = 0; i < e.line.size(); ++i)
                    EXPECT_LE(line->GetPoints()[i].DistanceTo(e.line[i]), tolerance);
                // Through the material's emission fractions, truncated back: within 1/255.
                EXPECT_LE(std::abs(line->GetColor().Red() - e.color.Red()), 1);
                EXPECT_LE(std::abs(line->GetColor().Green() - e.color.Green()), 1);
                EXPECT_LE(std::abs(line->GetColor().Blue() - e.color.Blue()), 1);
                continue;
            }
            if (e.kind == Expected::points) {
                auto* set = dynamic_cast<KymPointSet*>(shapes.all[k].get());
                ASSERT_TRUE(set);
                ASSERT_EQ(set->GetPoints().size(), e.line.size());
                for (size_t i = 0; i < e.line.size(); ++i)
                    EXPECT_LE(ON_3dPoint(set->GetPoints()[i]).DistanceTo(e.line[i]), tolerance);
                continue;
            }
            auto* mesh = dynamic_cast<KymMesh*>(shapes.all[k].get());
            ASSERT_TRUE(mesh);
            // The mesh read back stands alone, so it serves as its own shared arrays. Its material
            // is compared further down directly, not through this value.
            const Expected back = ExpectMesh(*mesh->GetPrimitive(), *mesh->GetPrimitive(), nullptr);
            // Triangles must neither be merged nor dropped nor split, as they too are compared by
            // index.
            ASSERT_EQ(back.corners.size(), e.corners.size());
            double areaBefore = 0, areaAfter = 0, perimeters = 0;
            // The fan of a triangle (a, b, c) is (b, c, a): corner c comes back as corner c + 1.
            for (size_t t = 0; t < e.corners.size(); ++t) {
                areaBefore += Area(e.corners[t]);
                perimeters += Perimeter(e.corners[t]);
                areaAfter += Area(back.corners[t]);
                for (int c = 0; c < 3; ++c) {
                    // Corner 0 is compared with corner 1, 1 with 2 and 2 with 0. Such a turn keeps
                    // the winding, so a triangle that came back flipped would fail. Normals,
                    // colours and texture coordinates have to turn along with the points, hence
                    // the same index for them.
                    const int o = (c + 1) % 3;
                    // Stops at the first wrong corner, since a shifted list would otherwise report
                    // nearly every triangle.
                    ASSERT_LE(back.corners[t][c].DistanceTo(e.corners[t][o]), tolerance) << "triangle " << t;
                    if (!e.normals.empty()) {
                        EXPECT_LE((back.normals[t][c] - e.normals[t][o]).Length(), 1e-5);
                    }
                    if (!e.colors.empty()) {
                        // Mesh colours have to come back exactly, unlike those of lines and
                        // materials, which may differ by one step.
                        EXPECT_EQ(back.colors[t][c].WindowsRGB(), e.colors[t][o].WindowsRGB());
                    }
                    if (!e.uvs.empty()) {
                        EXPECT_LE(back.uvs[t][c].DistanceTo(e.uvs[t][o]), 1e-5);
                    }
                }
            }
            // An attribute must not appear out of nothing either; the checks in the loop see just
            // the case where one was expected.
            EXPECT_EQ(back.colors.empty(), e.colors.empty());
            EXPECT_EQ(back.uvs.empty(), e.uvs.empty());
            // Six significant digits move each corner by up to the point tolerance: a small face far from the
            // origin may change its area by that much along its edges, beyond 1e-4 of it.
            EXPECT_NEAR(areaAfter, areaBefore, 1e-4 * areaBefore + tolerance * perimeters);
            totalBefore += areaBefore;
            totalAfter += areaAfter;
            // Null for a mesh without a material and for tessellated faces.
            if (e.material) {
                const auto& m = *mesh->GetMaterial()->GetPrimitive(0);
                for (const auto& [a, b] : {std::pair{m.Diffuse(), e.material->Diffuse()},
                                           {m.Specular(), e.material->Specular()},
                                           {m.Emission(), e.material->Emission()}}) {
                    EXPECT_LE(std::abs(a.Red() - b.Red()), 1);
                    EXPECT_LE(std::abs(a.Green() - b.Green()), 1);
                    EXPECT_LE(std::abs(a.Blue() - b.Blue()), 1);
                }
                // Shine is compared on the scale of its largest value, so the allowance is a
                // thousandth of the full range.
                EXPECT_NEAR(m.Shine(), e.material->Shine(), 1e-3 * ON_Material::MaxShine());
                EXPECT_NEAR(m.Transparency(), e.material->Transparency(), 1e-5);
            }
        }
        // The sum gets no extra allowance for the perimeters. Rounding errors of single triangles
        // largely cancel out, whereas a steady drift in one direction would show here.
        EXPECT_NEAR(totalAfter, totalBefore, 1e-4 * totalBefore);
    }

    // Tessellates every body with faces at 0.0002 of the model's largest side and caches it under (d, 8.0).
    ProxyMeshMapKey TessellateAll()
    {
        ON_BoundingBox box;
        m_model->GetBoundingBox(box, false, false);
        const ON_3dVector diagonal = box.Diagonal();
        // A model whose largest side is 10 gets a distance tolerance of 0.002.
        const double d = 0.0002 * std::max({diagonal.x, diagonal.y, diagonal.z});
        // Plain pointers suffice, as the model holds the bodies throughout. A body placed by
        // several instances appears here several times.
        std::vector<KymBody*> bodies;
        CollectBodies(m_model->GetRootInstance(), bodies);
        for (KymBody* body : bodies) {
            const bool hasFaces = std::any_of(body->GetShapes().begin(), body->GetShapes().end(),
                                              [](const auto& s) { return dynamic_cast<KymFace*>(s.get()) != nullptr; });
            // A body that already has a cached mesh is left alone, so one that is placed more than
            // once is tessellated on its first turn only.
            if (!hasFaces || !body->GetProxyMeshes().empty()) continue;
            // A tessellation that yields nothing is not cached, and ExpectTree then expects no
            // faces from that body.
            if (auto mesh = body->Tessellate(d, ON_PI / 12.0, 8.0, nullptr))
                body->AddProxyMesh(ProxyMeshMapKey(d, 8.0), mesh);
        }
        // The same pair under which the meshes were stored, for the caller to hand to Check.
        return ProxyMeshMapKey(d, 8.0);
    }
    static void CollectBodies(const intrusive_ptr<KymInstance>& instance, std::vector<KymBody*>& bodies)
    {
        // Hidden instances are visited too, unlike in ExpectTree; their bodies get a mesh that is
        // simply not expected in the file.
        if (const auto assembly = instance->GetChildAssembly())
            for (const auto& child : assembly->GetChildInstances()) CollectBodies(child, bodies);
        if (const auto body = instance->GetChildBody()) bodies.push_back(body.get());
    }

    // Replaced by a fresh model for each sample in the last test.
    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
};

TEST_F(VrmlRoundTrip, MeshesLinesPointsAndMaterials)
{
    intrusive_ptr<KyaMesh> perFace(new KyaMesh);
    perFace->SetVertexArray(
        std::make_shared<KyaMesh::VertexArray>(KyaMesh::VertexArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}));
    perFace->SetVertexIndexArray(
        std::make_shared<KyaMesh::TriangleArray>(KyaMesh::TriangleArray{{{0, 1, 2}}, {{0, 2, 3}}}));
    perFace->SetNormalArray(std::make_shared<KyaMesh::NormalArray>(KyaMesh::NormalArray{{0, 0, 1}, {0, 0.6, 0.8}}));
    // The indices cross over, so triangle 0 has the tilted normal and triangle 1 the upright one.
    // Taking the normals in array order without the indices would fail. Both have unit length:
    // 0.36 and 0.64 add up to 1.
    perFace->SetNormalIndexArray(std::make_shared<KyaMesh::IndexArray>(std::vector<size_t>{1, 0}));
    perFace->SetColorArray(
        std::make_shared<KyaMesh::ColorArray>(KyaMesh::ColorArray{ON_Color(10, 20, 30), ON_Color(200, 100, 0)}));
    perFace->SetColorIndexArray(std::make_shared<KyaMesh::IndexArray>(std::vector<size_t>{0, 1}));
    intrusive_ptr<KyaMesh> perCorner(new KyaMesh);
    // Both meshes share one vertex array, so a change to it through either would reach the other.
    perCorner->SetVertexArray(perFace->GetModifiableVertexArray());
    perCorner->SetVertexIndexArray(
        std::make_shared<KyaMesh::TriangleArray>(KyaMesh::TriangleArray{{{0, 1, 2}}, {{0, 2, 3}}}));
    perCorner->SetNormalArray(
        std::make_shared<KyaMesh::NormalArray>(KyaMesh::NormalArray{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
    // The second triangle uses normal 2 twice and its indices differ from its vertex indices 0, 2,
    // 3, so reading one set of indices for the other shows up.
    perCorner->SetNormalIndexArray(
        std::make_shared<KyaMesh::IndexArray>(std::vector<TriangleIndex>{{{0, 1, 2}}, {{2, 2, 1}}}));
    perCorner->SetColorArray(
        std::make_shared<KyaMesh::ColorArray>(KyaMesh::ColorArray{ON_Color(255, 0, 0), ON_Color(0, 0, 255)}));
    perCorner->SetColorIndexArray(
        std::make_shared<KyaMesh::IndexArray>(std::vector<TriangleIndex>{{{0, 1, 0}}, {{1, 1, 0}}}));
    perCorner->SetTextureUVArray(
        std::make_shared<KyaMesh::PointArray2d>(KyaMesh::PointArray2d{{0, 0}, {1, 0}, {0.25, 0.75}}));
    // The second triangle runs through the coordinates backwards, again apart from its vertex
    // indices.
    perCorner->SetTextureUVIndexArray(
        std::make_shared<KyaMesh::TriangleArray>(KyaMesh::TriangleArray{{{0, 1, 2}}, {{2, 1, 0}}}));
    auto first = m_model->Create<KymMesh>();
    first->SetPrimitive(perFace);
    auto material = m_model->Create<KymMaterial>();
    // Primitive 0 is the one ExpectTree notes and Check reads back.
    const auto front = material->GetModifiablePrimitive(0);
    front->SetDiffuse(ON_Color(12, 200, 99));
    front->SetSpecular(ON_Color(250, 3, 77));
    front->SetEmission(ON_Color(1, 2, 254));
    front->SetShine(0.3 * ON_Material::MaxShine());
    front->SetTransparency(0.25);
    first->SetMaterial(material);
    auto second = m_model->Create<KymMesh>();
    second->SetPrimitive(perCorner);
    auto line = m_model->Create<KymPolyline>();
    line->SetPoints({{1, 2, 3}, {-4, 5.5, 6}, {7, 8, -9.25}});
    line->SetColor(ON_Color(9, 99, 199));
    auto cloud = m_model->Create<KymPointSet>();
    cloud->SetPoints({{0.1f, 0.2f, 0.3f}, {-1, 2, 1000}});
    cloud->SetColors({ON_Color(1, 2, 3), ON_Color(4, 5, 6)});
    // This fixes the expected order: first, line, second, cloud.
    AddBody(Body({first, line}));
    AddBody(Body({second, cloud}));
    for (const char* name : {"shapes.wrl", "shapes.wrz"}) {
        SCOPED_TRACE(name);
        // The bodies have no faces and no cached meshes, so the tolerances select nothing and zero
        // will do.
        Check(name, ProxyMeshMapKey(0.0, 0.0));
    }
}

TEST_F(VrmlRoundTrip, TessellatedSolids)
{
    for (auto solid : {KyTest::MakeBoxSolid(*m_model, ON_3dPoint(-1, -2, -3), ON_3dVector(2, 3, 4)),
                       KyTest::MakeCylinderSolid(*m_model, ON_3dPoint(3, 0, 0), 1.5, 2.0),
                       KyTest::MakeSphereSolid(*m_model, ON_3dPoint(0, 5, 1), 2.0)})
        AddBody(solid.body);
    // Has to follow the adding of the bodies, since it reaches them through the instance tree and
    // takes the tolerance from the box of the whole model.
    const auto key = TessellateAll();
    // Both files are written from the same model and the same cached meshes, so the expected
    // shapes are alike and any difference comes from the compression.
    for (const char* name : {"solids.wrl", "solids.wrz"}) {
        SCOPED_TRACE(name);
        Check(name, key);
    }
}

TEST_F(VrmlRoundTrip, GearboxSamples)
{
    for (const char* sample : {"3dm/samples/gearbox-v4.3dm", "3dm/samples/gearbox-v7.3dm"}) {
        SCOPED_TRACE(sample);
        KY_REQUIRE_TESTDATA(file, sample);
        // Without a new model the second sample would be added to the first, whose cached meshes
        // belong to another tolerance.
        m_model = KymModel::CreateModel();
        KyxRhinoIO reader;
        // The result is not looked at here; a model left without shapes is caught in Check, which
        // demands at least one.
        reader.Import(file.wstring().c_str(), m_model, nullptr, nullptr);
        const auto key = TessellateAll();
        for (const char* name : {"gearbox.wrl", "gearbox.wrz"}) {
            SCOPED_TRACE(name);
            Check(name, key);
        }
    }
}

}  // namespace
