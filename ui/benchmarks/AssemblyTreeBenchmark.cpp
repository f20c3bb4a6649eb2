// The assembly palette over a model of 20,000 instances (100 groups of 199 parts under the root): (a) SetTarget,
// which builds every item with its check state and expands them all; (b) a click on the root's check box, which
// hides the root and turns every descendant grey, then shows it again (two cascades per iteration). The tree is
// a real tree view in a resizable dialog, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <afxwin.h>

#include <memory>

#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymModel.h"
#include "kytest/QtTest.h"
#include "kyui/AssemblyDialog.h"

namespace {

CWinApp theApp(L"AssemblyTreeBench");

class BenchTree : public KyUI::AssemblyTree {
public:
    explicit BenchTree(KyUI::AssemblyDialog* owner) : AssemblyTree(owner) {}
    void ClickRootBox() { ChangeSelectItemVisible(GetRootItem(), false); }
};

KyUI::AssemblyTree* MakeTree(KyUI::AssemblyDialog* owner)
{
    return new BenchTree(owner);
}

boost::intrusive_ptr<Ky::KymModel> BigModel()
{
    auto model = Ky::KymModel::CreateModel();
    auto body = model->Create<Ky::KymBody>();
    auto rootAssembly = model->GetRootInstance()->GetChildAssembly();
    for (int g = 0; g < 100; ++g) {
        auto group = model->Create<Ky::KymInstance>();
        group->SetName(L"group");
        group->SetChildAssembly(model->Create<Ky::KymAssembly>());
        rootAssembly->AddChildInstance(group, false);
        for (int p = 0; p < 199; ++p) {
            auto part = model->Create<Ky::KymInstance>();
            part->SetName(L"part");
            part->SetChildBody(body);
            group->GetChildAssembly()->AddChildInstance(part, false);
        }
    }
    return model;
}

struct Palette {
    CWnd bar;
    std::unique_ptr<KyUI::AssemblyDialog> dialog;
    BenchTree* tree = nullptr;
    Palette()
    {
        KyTest::QtApp();
        bar.CreateEx(0, nullptr, L"bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0);
        dialog = std::make_unique<KyUI::AssemblyDialog>(&MakeTree, &bar);
        dialog->Create(KyUI::AssemblyDialog::IDD, &bar);
        dialog->MoveWindow(0, 0, 300, 600);
        tree = static_cast<BenchTree*>(dialog->GetTreeCtrl());
    }
    ~Palette()
    {
        dialog.reset();
        bar.DestroyWindow();
    }
};

void SetTarget20000(benchmark::State& state)
{
    Palette palette;
    const auto model = BigModel();
    for (auto _ : state) {
        palette.tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(model), true);
        QApplication::processEvents();
    }
    state.counters["items"] = palette.tree->GetCount();
}
BENCHMARK(SetTarget20000)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

void RootCheckBoxCascade20000(benchmark::State& state)
{
    Palette palette;
    const auto model = BigModel();
    palette.tree->SetTarget(std::make_shared<KyUI::AssemblyTreeTarget>(model), true);
    for (auto _ : state) {
        palette.tree->ClickRootBox();  // hide: 20,000 items grey
        palette.tree->ClickRootBox();  // show: back to checked
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(RootCheckBoxCascade20000)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

}  // namespace
