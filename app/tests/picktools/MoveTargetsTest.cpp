// Resolving selections into BOMInstances and move targets, and the routes of shared assemblies, on the gearbox
// model (no window needed).
#include <gtest/gtest.h>

#include <kymodel/KymBody.h>
#include <kyrender/KycPickFilter.h>

#include "GearboxModel.h"
#include "SyntheticModel.h"
#include "merovant/BOMTreeSyncTool.h"
#include "merovant/HighlightCommand.h"

using boost::intrusive_ptr;
using namespace ToolFixture;

namespace {

// The selection a click on the instance makes: every shape with the pick's path.
std::vector<Ky::KyvSelectionInfo> PickedShapes(const Gearbox& g, const BOMInstance* instance)
{
    std::vector<Ky::KyvSelectionInfo> entries;
    for (const auto& shape : g.ShapesOf(instance)) entries.push_back(MakeShapeSelection(shape, g.PickPath(instance)));
    return entries;
}

std::vector<Ky::KyvSelectionInfo> PickedShapes(const Gearbox& g, std::initializer_list<const BOMInstance*> instances)
{
    std::vector<Ky::KyvSelectionInfo> entries;
    for (const BOMInstance* instance : instances) {
        const auto more = PickedShapes(g, instance);
        entries.insert(entries.end(), more.begin(), more.end());
    }
    return entries;
}

MoveTarget TargetOf(const Gearbox& g, BOMInstance* instance)
{
    return MoveTarget(instance, g.PathAbove(instance));
}

std::string Names(const std::vector<MoveTarget>& targets)
{
    std::string names;
    for (const MoveTarget& t : targets) {
        if (!names.empty()) names += ",";
        names += CStringA(t.m_instance->GetName().c_str()).GetString();
    }
    return names;
}

}  // namespace

TEST(TreeSyncTargets, ShapesFindTheirPlacementEvenWhereAPartIsPlacedMoreThanOnce)
{
    const Gearbox g = BuildGearbox();
    EXPECT_EQ(FindShapeTarget(g.pinionHub, g.PickPath(g.pinion.get())), TargetOf(g, g.pinion.get()));
    // The three bolts share one geometry assembly: the path says which placement was clicked.
    for (const auto& bolt : g.bolts) {
        const auto shape = g.ShapesOf(bolt.get()).at(0);
        EXPECT_EQ(FindShapeTarget(shape, g.PickPath(bolt.get())), TargetOf(g, bolt.get()));
    }
    EXPECT_EQ(FindShapeTarget(g.ShapesOf(g.bearings[1].get()).at(0), g.PickPath(g.bearings[1].get())),
              TargetOf(g, g.bearings[1].get()));
    // The climb ends at the first BOMInstance; a shape outside every one finds none.
    EXPECT_FALSE(FindShapeTarget(nullptr, {}).IsValid());
    auto loose = g.model->Create<Ky::KymInstance>();
    auto body = g.model->Create<Ky::KymBody>();
    auto mesh = g.model->Create<Ky::KymMesh>();
    body->AddShape(mesh);
    loose->SetChildBody(body);
    g.model->GetRootInstance()->GetChildAssembly()->AddChildInstance(loose, false);
    EXPECT_FALSE(FindShapeTarget(mesh, {}).IsValid());
    // An empty path stops the climb from a geometry holder.
    EXPECT_FALSE(FindShapeTarget(g.pinionGear, {}).IsValid());
}

TEST(TreeSyncTargets, ShapeSelectionsOfAnInstanceIncludeHiddenOnes)
{
    const Gearbox g = BuildGearbox();
    g.bearings[0]->SetVisible(false);
    std::vector<Ky::KyvSelectionInfo> out;
    AppendShapeSelections(g.inputShaft.get(), g.PathAbove(g.inputShaft.get()), out);
    // Shaft, the Pinion's two shapes and both bearings, each with the path down to its part.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].GetInstancePath(), g.PickPath(g.shaft.get()));
    EXPECT_EQ(out[1].GetElement(), g.pinionGear);
    EXPECT_EQ(out[2].GetElement(), g.pinionHub);
    EXPECT_EQ(out[2].GetInstancePath(), g.PickPath(g.pinion.get()));
    EXPECT_EQ(out[3].GetInstancePath(), g.PickPath(g.bearings[0].get()));
}

TEST(TreeSyncTargets, MoveTargetsReplaceFullChildSetsByTheirAssembly)
{
    const Gearbox g = BuildGearbox();
    const struct Case {
        const char* what;
        std::vector<Ky::KyvSelectionInfo> selection;
        std::vector<MoveTarget> targets;
    } cases[] = {
        {"nothing", {}, {}},
        {"one part", PickedShapes(g, g.pinion.get()), {TargetOf(g, g.pinion.get())}},
        {"one shape of a part",
         {MakeShapeSelection(g.pinionHub, g.PickPath(g.pinion.get()))},
         {TargetOf(g, g.pinion.get())}},
        {"every child of the input shaft",
         PickedShapes(g, {g.shaft.get(), g.pinion.get(), g.bearings[0].get(), g.bearings[1].get()}),
         {TargetOf(g, g.inputShaft.get())}},
        {"all but one bearing",
         PickedShapes(g, {g.bearings[1].get(), g.shaft.get(), g.pinion.get()}),
         {TargetOf(g, g.bearings[1].get()), TargetOf(g, g.shaft.get()), TargetOf(g, g.pinion.get())}},
        {"two bolts of three, in selection order",
         PickedShapes(g, {g.bolts[2].get(), g.bolts[0].get()}),
         {TargetOf(g, g.bolts[2].get()), TargetOf(g, g.bolts[0].get())}},
        // Plug and seal make the plug holder, which is all of the output unit.
        {"a chain of full sets", PickedShapes(g, {g.seal.get(), g.oilPlug.get()}), {TargetOf(g, g.outputUnit.get())}},
        {"the parts of the shifted holder and one bolt",
         PickedShapes(g, {g.oilPlug.get(), g.bolts[1].get()}),
         {TargetOf(g, g.oilPlug.get()), TargetOf(g, g.bolts[1].get())}},
        // Everything: the gearbox alone, never the root.
        {"the whole model",
         PickedShapes(g, {g.shaft.get(), g.pinion.get(), g.bearings[0].get(), g.bearings[1].get(), g.bolts[0].get(),
                          g.bolts[1].get(), g.bolts[2].get(), g.oilPlug.get(), g.seal.get()}),
         {TargetOf(g, g.gearbox.get())}},
        {"a part twice", PickedShapes(g, {g.pinion.get(), g.pinion.get()}), {TargetOf(g, g.pinion.get())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto targets = BOMTreeSyncTool::GetMoveTargets(c.selection);
        EXPECT_EQ(targets, c.targets) << Names(targets);
    }
}

TEST(TreeSyncTargets, TopLevelPartsStayPartsAndTreePathsStopBelowTheRoot)
{
    // A flat model: every top-level part is selected, and the root assembly is never taken for them.
    const SyntheticModel flat = BuildSyntheticModel(6, 0);
    std::vector<Ky::KyvSelectionInfo> all;
    for (const auto& part : flat.parts) AppendShapeSelections(part.get(), {}, all);
    const auto targets = BOMTreeSyncTool::GetMoveTargets(all);
    ASSERT_EQ(targets.size(), 6u);
    for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(targets[i], MoveTarget(flat.parts[i].get(), {}));

    // Entries made by the tree begin with the root instance: the assemblies come out with the root above them.
    const SyntheticModel grouped = BuildSyntheticModel(6, 2);
    const MoveTarget::Path root{grouped.model->GetRootInstance()};
    std::vector<Ky::KyvSelectionInfo> fromTree;
    for (const auto& assembly : grouped.assemblies) AppendShapeSelections(assembly.get(), root, fromTree);
    EXPECT_EQ(BOMTreeSyncTool::GetMoveTargets(fromTree),
              (std::vector<MoveTarget>{MoveTarget(grouped.assemblies[0].get(), root),
                                       MoveTarget(grouped.assemblies[1].get(), root)}));
}

TEST(TreeSyncTargets, ChooseTargetWithoutAskingTakesTheInnermostLevel)
{
    const Gearbox g = BuildGearbox();
    BOMTreeSyncTool tool;
    EXPECT_TRUE(tool.IsAskTargetLevel());
    EXPECT_FALSE(tool.ChooseTarget({}).IsValid());

    struct Silent : BOMTreeSyncTool {
        Silent() { m_askTargetLevel = false; }
    } silent;
    EXPECT_EQ(silent.ChooseTarget(PickedShapes(g, g.pinion.get())), TargetOf(g, g.pinion.get()));
    // The filter: faces of bodies and meshes only.
    const auto filter = silent.GetPickFilter();
    EXPECT_TRUE(filter->m_bFace);
    EXPECT_TRUE(filter->m_bMesh);
    EXPECT_FALSE(filter->m_bPolyline || filter->m_bEdge || filter->m_bVertex || filter->m_bLineSet ||
                 filter->m_bPointSet || filter->m_bAnnotation || filter->m_bVolume);
    EXPECT_TRUE(filter->m_bModel);
    EXPECT_FALSE(filter->m_bSymbolModel);
}

TEST(InstanceRoutes, OneRoutePerWayUpInParentOrder)
{
    const Gearbox g = BuildGearbox();
    const intrusive_ptr<Ky::KymInstance> root = g.model->GetRootInstance();
    // The bolts' geometry holder sits in an assembly that three bolts hold.
    Ky::KymInstance* holder = g.bolts[0]->GetChildAssembly()->GetChildInstances().front().get();
    std::vector<InstanceRoute> routes;
    CollectInstancePaths(holder, {}, routes);
    ASSERT_EQ(routes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(routes[i], (InstanceRoute{holder, g.bolts[i], g.gearbox, root})) << i;
    // Appended to what the route held; the root alone is a route of its own.
    routes.clear();
    CollectInstancePaths(g.pinion.get(), {g.pinionGear->GetParentBody()->GetParentInstances().front()}, routes);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].size(), 5u);
    EXPECT_EQ(routes[0][1], g.pinion);
    routes.clear();
    CollectInstancePaths(root.get(), {}, routes);
    EXPECT_EQ(routes, std::vector<InstanceRoute>{{root}});
    // An assembly nobody holds yields nothing.
    auto orphan = g.model->Create<Ky::KymAssembly>();
    auto inside = g.model->Create<Ky::KymInstance>();
    orphan->AddChildInstance(inside, false);
    routes.clear();
    CollectInstancePaths(inside.get(), {}, routes);
    EXPECT_TRUE(routes.empty());
}
