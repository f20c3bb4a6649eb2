// slider-timing: the time from a step of the voxel dialog's threshold slider to the redrawn views, in the MDI frame
// of the voxel dialog tests (three views of two 64^3 volumes, two sharing a drawer) on an X server. See --help.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "VoxelDialogFrame.h"
#include "kyrender/KyvModelDrawer.h"

namespace {

const char kUsage[] =
    "usage: slider-timing [--size WxH] [--layers N] [--steps N]\n"
    "  Opens the voxel dialog beside three 3D views of two 64^3 volumes (the first and third share a drawer) on\n"
    "  $DISPLAY and drags the threshold slider: --steps moves of the held handle (the drawers screening), then the\n"
    "  release (the full redraw). For each it prints, in milliseconds, the time until the first volume colour table\n"
    "  reached a drawer (the dialog and its view updaters), until the mouse event was handled (the dialog redraws\n"
    "  the views at once, so they have drawn their frames) and until the event queue had nothing left, and the\n"
    "  number of volume colour tables announced (one per drawer and view update); then the median and extremes of\n"
    "  the moves, and beforehand a view's redraw by itself. Defaults: --size 420x340 (the views' client area, as in\n"
    "  the picture test), --layers 128, --steps 8.\n";

// Notes when the first table of a step reaches a listener (after the first drawer has it).
class TableListener : public KyUI::VoxelDialog::EventListener {
public:
    QElapsedTimer* clock = nullptr;
    qint64 first = -1;
    int tables = 0;
    void OnChangePickColor(bool, COLORREF) override {}
    void OnChangeRange(unsigned short, unsigned short) override {}
    void OnUpdateVolumeColorTable(const std::array<ON_Color, 65536>&) override
    {
        if (first < 0) first = clock->nsecsElapsed();
        ++tables;
    }
};

struct Step {
    int tables = 0;      // volume colour tables announced (one per drawer and view update)
    double table = 0;    // ms to the first table
    double handled = 0;  // ms until the mouse event was handled: the dialog redraws the views at once
    double settled = 0;  // ms until nothing was left in the event queue
};

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 420, height = 340, layers = 128, steps = 8;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--size") && more && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (!std::strcmp(argv[i], "--layers") && more) {
            layers = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--steps") && more) {
            steps = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "slider-timing: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (width < 16 || height < 16 || layers < 1 || steps < 1) {
        std::fputs("slider-timing: sizes, layers and steps must be positive (views at least 16x16)\n", stderr);
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fputs("slider-timing: needs an X server ($DISPLAY)\n", stderr);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);

    KyVoxelDialogTest::VoxelDialogFrame f;
    f.fixture->frame->MoveWindow(0, 0, 1270, 1010);
    f.MakeDialogs();
    for (Ky::KyvView* v : {f.view1, f.view2, f.view3}) {
        KyRenderTest::SizeViewClient(v, width, height, 0);
        v->GetModelDrawer()->SetVoxelLayerNum(layers);
        if (!f.fixture->Exposed(v)) {
            std::fputs("slider-timing: a view was never shown\n", stderr);
            return 1;
        }
        v->SetAnimateTime(0);
        (void)v->ChangeViewDirection(Ky::VIEW_ISO);
    }
    KyInteractionTest::Pump(300);

    QElapsedTimer clock;
    auto listener = std::make_shared<TableListener>();
    listener->clock = &clock;
    f.dialog->AddListener(listener);
    constexpr UINT kSliderV = 3400;

    // The step handled, then passes over the event queue until one finds next to nothing to do.
    auto finish = [&]() -> Step {
        Step s;
        s.handled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        for (qint64 pass = 0; clock.elapsed() < 120000;) {
            pass = clock.nsecsElapsed();
            KyInteractionTest::Pump(0);
            if (clock.nsecsElapsed() - pass < 2000000) break;
        }
        s.settled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        s.tables = listener->tables;
        s.table = listener->first < 0 ? -1 : static_cast<double>(listener->first) / 1e6;
        return s;
    };

    // For comparison: one view's redraw by itself, as the dialog asks for it.
    std::vector<double> alone;
    for (int i = 0; i < 3; ++i)
        for (Ky::KyvView* v : {f.view1, f.view2, f.view3}) {
            clock.start();
            v->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            alone.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
    std::printf("one view redrawn alone: median %.1f ms\n", Median(alone));

    f.Focus(kSliderV);
    std::vector<Step> moves;
    int value = 20000;
    for (int i = 0; i <= steps; ++i) {
        listener->first = -1;
        listener->tables = 0;
        clock.start();
        if (i == 0)
            f.Drag(kSliderV, {value}, false);
        else
            f.Move(kSliderV, value += 1500);
        const Step s = finish();
        if (i > 0) moves.push_back(s);  // the first press only picks up the handle
        std::printf("%-8s %2d: table %8.1f ms, handled %8.1f ms, settled %8.1f ms (value %d, tables %d)\n",
                    i ? "move" : "press", i, s.table, s.handled, s.settled, value, s.tables);
    }
    listener->first = -1;
    listener->tables = 0;
    clock.start();
    f.Release(kSliderV);
    const Step release = finish();
    std::printf("release    : table %8.1f ms, handled %8.1f ms, settled %8.1f ms (tables %d)\n", release.table,
                release.handled, release.settled, release.tables);

    std::vector<double> table, handled;
    for (const Step& s : moves) {
        table.push_back(s.table);
        handled.push_back(s.handled);
    }
    std::printf(
        "moves (%zu, views %dx%d, %d layers): to the first table median %.1f ms; to the redrawn views median %.1f ms, "
        "min %.1f, "
        "max %.1f\n",
        moves.size(), width, height, layers, Median(table), Median(handled),
        *std::min_element(handled.begin(), handled.end()), *std::max_element(handled.begin(), handled.end()));
    f.dialog->RemoveListener(listener.get());
    f.DropDialogs();
    return 0;
}
