/*
 * Checks how a colour map turns one value per vertex into the colour and colour index arrays of a
 * mesh primitive. BoxMesh supplies a mesh with predictable vertex values. Most tests then build a
 * MeshColorMap on it, initialize the map in step or gradation form, and read the arrays back from
 * the primitive. The mesh's primitive-changed count shows whether a call wrote anything, so it is
 * read just before the call under test. Pointer comparison of the arrays shows whether an existing
 * object was rewritten or replaced.
 */
#include <gtest/gtest.h>

#include <kymodel/KymMesh.h>
#include <kymodel/KymModel.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "MeshFixtures.h"
#include "kyui/MeshColorMap.h"

namespace {

using boost::intrusive_ptr;
using Ky::KyaMeshPrimitive;
using KyUI::ColorMap;
using KyUI::MeshColorMap;
using Corners = std::vector<KyaMeshPrimitive::TriangleIndex>;

const ON_Color Red(255, 0, 0), Blue(0, 0, 255), Green(0, 255, 0), Yellow(255, 255, 0);

// A model with one mesh and one value per vertex. The model is declared before the mesh because
// members are initialized in declaration order and the mesh is created from the model.
struct BoxMesh {
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymMesh> mesh = model->Create<Ky::KymMesh>();
    std::vector<float> values;

    // Takes the cube unless a test passes its own primitive. The first six vertices already get
    // -1, 4, 9, 1, 6 and 11, which fall in bands 0, 1, 2, 1, 2 and 3.
    explicit BoxMesh(intrusive_ptr<Ky::KyaMesh> primitive = KyTest::MakeCube())
    {
        mesh->SetPrimitive(primitive);
        const size_t n = primitive->GetVertexArray()->size();
        // Vertex i gets value (i * 5) mod 13 minus 1: -1 .. 11, so every band of 0..10 is hit.
        for (size_t i = 0; i < n; ++i) values.push_back(float(int(i * 5 % 13) - 1));
    }
    const KyaMeshPrimitive& Primitive() const { return *mesh->GetPrimitive(); }
    // Valid only once the primitive has a colour index array, since the pointer is dereferenced
    // unchecked. The array must hold the per-corner form: boost::get throws if the variant holds
    // the per-triangle list instead.
    const Corners& ColorCorners() const { return boost::get<Corners>(*Primitive().GetColorIndexArray()); }
    const Corners& Triangles() const { return *Primitive().GetVertexIndexArray(); }
};

// An expectation computed independently of the map. A value on a boundary stays in the lower band:
// 5 is above 0 but not above 5, so it gives 1, while 7 gives 2 and 12 gives 3.
size_t Band(float v)
{
    // Boundaries {0, 5, 10}: the number of boundaries strictly below v.
    return size_t(v > 0) + size_t(v > 5) + size_t(v > 10);
}

TEST(MeshColorMap, ConstructionLeavesTheMeshAlone)
{
    BoxMesh box;
    // Read after BoxMesh has set its primitive, so that a difference can come only from the map's
    // constructor.
    const auto changes = box.mesh->GetPrimitiveChangedCount();
    MeshColorMap map(box.mesh, box.values);
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes);
    EXPECT_FALSE(box.Primitive().GetColorArray());
    EXPECT_FALSE(box.Primitive().GetColorIndexArray());
}

TEST(MeshColorMap, StepFormWritesBandsAndRewritesOnlyWhatChanged)
{
    BoxMesh box;
    MeshColorMap map(box.mesh, box.values);
    map.InitializeStep(0, 10, Red, Blue, 5);
    std::vector<double> values;
    std::vector<ON_Color> colors;
    // Three boundaries separate four bands, so the list of colours is one longer than the list of
    // values.
    map.Get(values, colors);
    ASSERT_EQ(values, (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(*box.Primitive().GetColorArray(), colors);
    ASSERT_TRUE(box.Primitive().IsColorPerVertex());
    const Corners& corners = box.ColorCorners();
    ASSERT_EQ(corners.size(), box.Triangles().size());
    // Each corner's colour index must be the band of the value at the vertex which that same
    // corner refers to. This ties the two index arrays together triangle by triangle.
    for (size_t t = 0; t < corners.size(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(corners[t].index[k], Band(box.values[box.Triangles()[t].index[k]])) << t << "," << k;
    for (const auto& [v, band] : std::vector<std::pair<double, size_t>>{{0, 0}, {5, 1}, {7, 2}, {12, 3}})
        EXPECT_EQ(map.GetColorIndex(v), band);

    // Colours only: the colour array object is rewritten in place, the index array is not taken.
    const auto colorArray = box.Primitive().GetColorArray();
    // Keeping the pointer holds the array alive, so the later comparison cannot match a new array
    // placed at the same address.
    const auto indexArray = box.Primitive().GetColorIndexArray();
    // A copy, not a reference: the array may be rewritten in place, and a reference would then be
    // compared with itself.
    const Corners before = box.ColorCorners();
    auto changes = box.mesh->GetPrimitiveChangedCount();
    map.Set(values, {Yellow, Green, Blue, Red});
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes + 1);
    EXPECT_TRUE(box.Primitive().GetColorArray() == colorArray);
    EXPECT_EQ(*colorArray, (std::vector<ON_Color>{Yellow, Green, Blue, Red}));
    EXPECT_EQ(box.ColorCorners(), before);

    // Values only: the per-corner index array is reused.
    changes = box.mesh->GetPrimitiveChangedCount();
    // The box values run from -1 to 11, above both -10 and -5 and below 100, so every corner moves
    // to band 2. The colours are unchanged, which isolates the effect of new boundaries.
    map.Set({-10, -5, 100}, {Yellow, Green, Blue, Red});
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes + 1);
    EXPECT_TRUE(box.Primitive().GetColorIndexArray() == indexArray);
    for (const auto& c : box.ColorCorners())
        for (size_t i : c.index) EXPECT_EQ(i, 2u);

    // Equal lists: nothing taken for change.
    changes = box.mesh->GetPrimitiveChangedCount();
    map.Set({-10, -5, 100}, {Yellow, Green, Blue, Red});
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes);
}

// In this form the colour array runs parallel to the vertices, so colour i belongs to vertex i and
// the colour indices are the same as the triangles' vertex indices.
TEST(MeshColorMap, GradationFormColorsEveryVertex)
{
    BoxMesh box;
    MeshColorMap map(box.mesh, box.values);
    map.InitializeGradation(0, 10, Red, Blue);
    const auto& colors = *box.Primitive().GetColorArray();
    ASSERT_EQ(colors.size(), box.values.size());
    for (size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(colors[i], map.GetColor(box.values[i])) << i;
    // Makes sure vertex 0 lies below the range, so the next check shows that such a value takes
    // the low end's colour.
    ASSERT_EQ(box.values[0], -1.0f);
    EXPECT_EQ(colors[0], Red);
    EXPECT_EQ(box.ColorCorners(), box.Triangles());
    // The same range and colours again must not count as a change, while a new end colour must
    // count as exactly one.
    auto changes = box.mesh->GetPrimitiveChangedCount();
    map.InitializeGradation(0, 10, Red, Blue);
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes);
    map.InitializeGradation(0, 10, Red, Green);
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes + 1);  // the index array is built once
}

// An array already on the primitive is kept when its form and length fit, and otherwise a new one
// takes its place.
TEST(MeshColorMap, ExistingArraysAreReusedOrReplaced)
{
    BoxMesh box;
    const size_t triangles = box.Triangles().size();
    auto perCorner = std::make_shared<KyaMeshPrimitive::IndexArray>(Corners(triangles));
    // Three entries are fewer than the four colours the step form writes, yet the same vector
    // object must stay in use.
    auto colors = std::make_shared<std::vector<ON_Color>>(3, Yellow);
    box.mesh->GetModifiablePrimitive()->SetColorIndexArray(perCorner);
    box.mesh->GetModifiablePrimitive()->SetColorArray(colors);
    MeshColorMap map(box.mesh, box.values);
    map.InitializeStep(0, 10, Red, Blue, 5);
    EXPECT_TRUE(box.Primitive().GetColorIndexArray() == perCorner);
    EXPECT_TRUE(box.Primitive().GetColorArray() == colors);

    // Per-triangle form, and a per-corner list of another length: both replaced by a new per-corner array.
    for (auto old : {std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>(triangles, 0)),
                     std::make_shared<KyaMeshPrimitive::IndexArray>(Corners(triangles + 3))}) {
        BoxMesh other;
        // The loop variable still owns the old array, so a different pointer afterwards really
        // means a different object.
        other.mesh->GetModifiablePrimitive()->SetColorIndexArray(old);
        MeshColorMap step(other.mesh, other.values);
        step.InitializeStep(0, 10, Red, Blue, 5);
        EXPECT_TRUE(other.Primitive().GetColorIndexArray() != old);
        EXPECT_EQ(other.ColorCorners().size(), triangles);
    }
}

// Both forms use the same two arrays with different meanings: a short list of band colours, or one
// colour per vertex. Going from one to the other must therefore rewrite colours and indices
// together, or the indices would point into the wrong list.
TEST(MeshColorMap, ChangeOfFormRewritesBothArrays)
{
    BoxMesh box;
    MeshColorMap map(box.mesh, box.values);
    map.InitializeGradation(0, 10, Red, Blue);
    map.InitializeStep(0, 10, Red, Blue, 5);
    EXPECT_EQ(box.Primitive().GetColorArray()->size(), 4u);
    for (size_t t = 0; t < box.Triangles().size(); ++t)
        EXPECT_EQ(box.ColorCorners()[t].index[0], Band(box.values[box.Triangles()[t].index[0]]));
    map.InitializeGradation(0, 10, Red, Blue);
    EXPECT_EQ(box.Primitive().GetColorArray()->size(), box.values.size());
    EXPECT_EQ(box.ColorCorners(), box.Triangles());
}

// With one value too few, the last vertex has no colour. The call must throw before it touches the
// mesh, so the count stays the same and no colour array appears.
TEST(MeshColorMap, ValuesMissingAVertexAreRefusedBeforeWriting)
{
    BoxMesh box;
    std::vector<float> few(box.values.begin(), box.values.end() - 1);
    MeshColorMap map(box.mesh, few);
    const auto changes = box.mesh->GetPrimitiveChangedCount();
    EXPECT_THROW(map.InitializeGradation(0, 10, Red, Blue), std::runtime_error);
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes);
    EXPECT_FALSE(box.Primitive().GetColorArray());
}

TEST(MeshColorMap, CopiesAndMovesKeepTheMesh)
{
    BoxMesh box;
    MeshColorMap map(box.mesh, box.values);
    map.InitializeStep(0, 10, Red, Blue, 5);
    MeshColorMap copy(map);
    const auto changes = box.mesh->GetPrimitiveChangedCount();
    copy.InitializeStep(0, 10, Red, Blue, 5);  // equal lists: the copy knows what was written
    EXPECT_EQ(box.mesh->GetPrimitiveChangedCount(), changes);
    // The moved-to map must still reach the mesh: its new colours are read back from the box's
    // primitive, not from the map.
    MeshColorMap moved(std::move(copy));
    moved.Set({0, 5, 10}, {Yellow, Yellow, Yellow, Yellow});
    EXPECT_EQ(*box.Primitive().GetColorArray(), (std::vector<ON_Color>{Yellow, Yellow, Yellow, Yellow}));
}

TEST(MeshColorMap, BigMeshGradationAndSteps)
{
    const auto torus = KyTest::ReadTorus();
    // The torus comes from a file that may not be present, so its absence skips the test instead
    // of failing it.
    if (!torus) GTEST_SKIP() << "big-mesh-v4.3dm is absent";
    BoxMesh big(torus);
    std::vector<float> heights;
    for (const auto& p : *torus->GetVertexArray()) heights.push_back(float(p.z));
    MeshColorMap map(big.mesh, heights);
    map.InitializeGradation(-30, 30, Red, Blue);
    const auto& colors = *big.Primitive().GetColorArray();
    ASSERT_EQ(colors.size(), heights.size());
    // Samples every 4999th vertex, and below every 9973rd triangle, to keep the number of checks
    // small on a big mesh.
    for (size_t i = 0; i < heights.size(); i += 4999) EXPECT_EQ(colors[i], map.GetColor(heights[i])) << i;
    EXPECT_EQ(big.ColorCorners(), big.Triangles());
    // Band is fixed to the boundaries 0, 5 and 10, so here the expected index comes from the map's
    // own GetColorIndex.
    map.InitializeStep(-30, 30, Red, Blue, 10);
    for (size_t t = 0; t < big.Triangles().size(); t += 9973)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(big.ColorCorners()[t].index[k], map.GetColorIndex(heights[big.Triangles()[t].index[k]]));
}

}  // namespace
