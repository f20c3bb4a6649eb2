/*
 * Checks the walks that gather faces, edge uses and visible bodies from a model. The first test
 * takes a box with foreign shapes added to its body and compares the collected lists with the
 * box's own faces and loops. The second builds a small tree of assemblies and instances, then
 * checks which bodies are found and the instance path from the root to each.
 */
#include <kybrep/ModelElements.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymMesh.h>

#include "BrepTestModel.h"
#include "PolyhedronBodies.h"

namespace {

using namespace KyBrepTest;

TEST(ModelElements, FacesInShapeOrderAndEdgesOncePerUse)
{
    auto model = Ky::KymModel::CreateModel();
    Polyhedron box;
    AddBox(*model, box);
    // Shapes that are no faces add nothing, also an edge lying in the shape list itself.
    box.body->AddShape(model->Create<Ky::KymMesh>());
    auto v = MakeVertex(*model, ON_3dPoint(7, 7, 7));
    // This edge belongs to no face's loop, so it must not show up among the edge uses counted
    // below.
    box.body->AddShape(MakeEdge(*model, v, MakeVertex(*model, ON_3dPoint(8, 7, 7)), nullptr));
    std::vector<intrusive_ptr<Ky::KymFace>> faces = Ky::CollectFaces(box.body);
    EXPECT_EQ(faces, box.faces);

    const auto uses = Ky::CollectEdgeUses(box.body);
    // Six faces with four sides each give 24 uses. Each of the 12 edges lies between two faces and
    // appears twice.
    ASSERT_EQ(uses.size(), 24u);
    std::map<Ky::KymEdge*, int> counts;
    for (auto const& edge : uses) ++counts[edge.get()];
    EXPECT_EQ(counts.size(), 12u);
    for (auto const& [edge, count] : counts) EXPECT_EQ(count, 2);
    // In walk order: the first face's loop first.
    size_t k = 0;
    for (auto const& t : box.faces[0]->GetLoops().front()->GetTEdges()) EXPECT_EQ(uses[k++], t->GetEdge());
}

TEST(ModelElements, VisibleBodiesWithTheirInstancePaths)
{
    auto model = Ky::KymModel::CreateModel();
    auto root = model->GetRootInstance();
    auto top = root->GetChildAssembly();
    auto shown = model->Create<Ky::KymBody>(), hidden = model->Create<Ky::KymBody>();
    // Puts a body into an assembly through a new instance and returns that instance, which the
    // expected paths below need.
    auto place = [&](intrusive_ptr<Ky::KymAssembly> into, intrusive_ptr<Ky::KymBody> body, bool visible) {
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        instance->SetVisible(visible);
        into->AddChildInstance(instance, false);
        return instance;
    };
    auto first = place(top, shown, true);
    place(top, hidden, false);
    // An invisible sub-assembly hides the visible instances inside it.
    auto sub = model->Create<Ky::KymAssembly>();
    auto subInstance = model->Create<Ky::KymInstance>();
    subInstance->SetChildAssembly(sub);
    subInstance->SetVisible(false);
    top->AddChildInstance(subInstance, false);
    place(sub, shown, true);
    // A visible one shows them, with the path through it.
    auto sub2 = model->Create<Ky::KymAssembly>();
    auto sub2Instance = model->Create<Ky::KymInstance>();
    sub2Instance->SetChildAssembly(sub2);
    // The visibility of this instance is never set, so the test also relies on new instances being
    // visible.
    top->AddChildInstance(sub2Instance, false);
    auto second = place(sub2, shown, true);

    // A new model places its work body first.
    const auto bodies = Ky::CollectVisibleBodies(model);
    // The list has one entry per visible placement, not per body: the work body, then the shown
    // body twice. Its third placement is lost with the invisible sub-assembly.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].body.get(), model->GetWorkBody());
    EXPECT_EQ(bodies[0].path.size(), 2u);
    EXPECT_EQ(bodies[1].body, shown);
    EXPECT_EQ(bodies[1].path, (std::vector{root, first}));
    EXPECT_EQ(bodies[2].body, shown);
    EXPECT_EQ(bodies[2].path, (std::vector{root, sub2Instance, second}));

    // The root is part of every path, so hiding it hides everything, the work body included.
    root->SetVisible(false);
    EXPECT_TRUE(Ky::CollectVisibleBodies(model).empty());
}

}  // namespace
