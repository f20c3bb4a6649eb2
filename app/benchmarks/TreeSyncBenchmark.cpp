// The assembly tree and the view's pick tool mirroring each other on large models: every item of the tree selected,
// the selection mirrored into the tool, its move targets resolved and the selection mirrored back; and the
// view-to-tree direction with pick paths (every part found as an item). Models of 1,000 and 10,000 parts, flat
// (argument 0) or in 100 assemblies. Runs the program in its own process, so it needs an X server:
// DISPLAY=:N build/bin/bench_app_treesync (--help).
#include <benchmark/benchmark.h>

#include <kyui/AssemblyTree.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SyntheticModel.h"
#include "ToolView.h"
#include "merovant/BOMInstanceTree.h"
#include "merovant/BOMTreeSyncTool.h"

namespace {

struct Program {
    CTarvikView* view = nullptr;
    CTarvikDoc* doc = nullptr;
    BOMInstanceTree* tree = nullptr;
    Ky::KycPickTool* tool = nullptr;
};

// The program, started once for the process.
Program* TheProgram()
{
    static Program program;
    static const bool started = [] {
        if (!AppTest::StartApp({})) return false;
        std::atexit([] { AppTest::StopApp(); });
        program.view = dynamic_cast<CTarvikView*>(GetActiveKyvView());
        program.doc = program.view ? dynamic_cast<CTarvikDoc*>(program.view->GetDocument()) : nullptr;
        program.tree = GetBOMInstanceTree();
        program.tool = program.view ? ToolFixture::PickTool(program.view) : nullptr;
        return program.doc && program.tree && program.tool;
    }();
    return started ? &program : nullptr;
}

// Shows the model in the document and the tree (all items expanded, so that every item can be selected).
bool Show(Program& p, const ToolFixture::SyntheticModel& s)
{
    p.doc->SetKymModel(s.model);
    p.tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(s.model), true);
    return p.tree->GetCount() == s.parts.size() + s.assemblies.size() + 1;
}

void SelectAllItems(BOMInstanceTree& tree, bool select)
{
    tree.m_syncEnabled = false;
    tree.SelectAll(select ? TRUE : FALSE);
    tree.m_syncEnabled = true;
}

void TreeToToolAndBack(benchmark::State& state)
{
    Program* p = TheProgram();
    if (!p) {
        state.SkipWithError("the program did not start (no X server?)");
        return;
    }
    const auto model =
        ToolFixture::BuildSyntheticModel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!Show(*p, model)) {
        state.SkipWithError("the tree did not get every item");
        return;
    }
    std::size_t targets = 0;
    for (auto _ : state) {
        SelectAllItems(*p->tree, true);
        p->tree->OnSelectionChanged();
        targets = BOMTreeSyncTool::GetMoveTargets(p->tool->GetSelectedElements()).size();
        // Back: the tool's own selection written into the tree.
        const std::vector<Ky::KyvSelectionInfo> selection = p->tool->GetSelectedElements();
        p->tool->SetSelectedElements(selection);
        state.PauseTiming();
        SelectAllItems(*p->tree, false);
        state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(p->tool->GetSelectedElements().size());
    state.counters["targets"] = static_cast<double>(targets);
    p->tool->ClearSelectedElements();
}

// Every part picked (pick paths): move targets, then the tree's items of all of them selected.
void PickedToTree(benchmark::State& state)
{
    Program* p = TheProgram();
    if (!p) {
        state.SkipWithError("the program did not start (no X server?)");
        return;
    }
    const auto model =
        ToolFixture::BuildSyntheticModel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!Show(*p, model)) {
        state.SkipWithError("the tree did not get every item");
        return;
    }
    std::vector<Ky::KyvSelectionInfo> picked;
    for (const auto& part : model.parts) {
        MoveTarget::Path path;
        if (Ky::KymAssembly* up = part->GetParentAssembly();
            up && !up->GetParentInstances().empty() && up->GetParentInstances().front()->GetParentAssembly())
            path.emplace_back(up->GetParentInstances().front());
        AppendShapeSelections(part.get(), path, picked);
    }
    std::size_t targets = 0;
    for (auto _ : state) {
        p->tool->SetSelectedElements(picked);
        targets = BOMTreeSyncTool::GetMoveTargets(p->tool->GetSelectedElements()).size();
    }
    state.counters["items"] = static_cast<double>(p->tree->GetSelectedCount());
    state.counters["targets"] = static_cast<double>(targets);
    p->tool->ClearSelectedElements();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int parts : {1000, 10000})
        for (int assemblies : {0, 100}) b->Args({parts, assemblies});
    b->ArgNames({"parts", "assemblies"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(TreeToToolAndBack)->Apply(Sizes);
BENCHMARK(PickedToTree)->Apply(Sizes);

}  // namespace
