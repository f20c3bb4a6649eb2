// slider-timing: the time from a step of the voxel dialog's threshold slider to the redrawn views, in the MDI frame
// of the voxel dialog tests (three views of two 64^3 volumes, two sharing a drawer) on an X server. See --help.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWindow>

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
    "  reached a drawer (the dialog and its view updater) and until every view had drawn its next frame and the\n"
    "  event queue was empty; then medians and extremes of the moves. Defaults: --size 420x340 (the views' client\n"
    "  area, as in the picture test), --layers 128, --steps 8.\n";

// Counts the frames a view's window draws.
class FrameCounter : public QObject {
public:
    int frames = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) ++frames;
        return false;
    }
};

// Notes when the first table of a step reaches a listener (after the first drawer has it).
class TableListener : public KyUI::VoxelDialog::EventListener {
public:
    QElapsedTimer* clock = nullptr;
    qint64 first = -1;
    void OnChangePickColor(bool, COLORREF) override {}
    void OnChangeRange(unsigned short, unsigned short) override {}
    void OnUpdateVolumeColorTable(const std::array<ON_Color, 65536>&) override
    {
        if (first < 0) first = clock->nsecsElapsed();
    }
};

struct Step {
    double table = 0;     // ms to the first table
    double handled = 0;   // ms until the mouse event was handled (the views drawn in the dialog's own redraw)
    double frames = 0;    // ms to every view's next frame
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
    std::vector<std::unique_ptr<FrameCounter>> counters;
    for (Ky::KyvView* v : {f.view1, f.view2, f.view3}) {
        KyRenderTest::SizeViewClient(v, width, height, 0);
        v->GetModelDrawer()->SetVoxelLayerNum(layers);
        if (!f.fixture->Exposed(v)) {
            std::fputs("slider-timing: a view was never shown\n", stderr);
            return 1;
        }
        v->SetAnimateTime(0);
        (void)v->ChangeViewDirection(Ky::VIEW_ISO);
        counters.push_back(std::make_unique<FrameCounter>());
        v->KyWidget()->installEventFilter(counters.back().get());
        if (QWindow* hosted = v->KyHostedWindow()) hosted->installEventFilter(counters.back().get());
    }
    KyInteractionTest::Pump(300);

    QElapsedTimer clock;
    auto listener = std::make_shared<TableListener>();
    listener->clock = &clock;
    f.dialog->AddListener(listener);
    constexpr UINT kSliderV = 3400;

    // Until every view drew a frame since the step began and nothing is left to do.
    auto finish = [&](const std::vector<int>& before) -> Step {
        Step s;
        s.handled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        for (;;) {
            KyInteractionTest::Pump(0);
            bool all = true;
            for (size_t i = 0; i < counters.size(); ++i) all = all && counters[i]->frames > before[i];
            if (all || clock.elapsed() > 120000) break;
        }
        s.frames = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        s.table = listener->first < 0 ? -1 : static_cast<double>(listener->first) / 1e6;
        return s;
    };
    auto frames = [&] {
        std::vector<int> n;
        for (const auto& c : counters) n.push_back(c->frames);
        return n;
    };

    f.Focus(kSliderV);
    std::vector<Step> moves;
    int value = 20000;
    for (int i = 0; i <= steps; ++i) {
        const std::vector<int> before = frames();
        listener->first = -1;
        clock.start();
        if (i == 0)
            f.Drag(kSliderV, {value}, false);
        else
            f.Move(kSliderV, value += 1500);
        const Step s = finish(before);
        if (i > 0) moves.push_back(s);  // the first press only picks up the handle
        std::printf("%-8s %2d: table %8.1f ms, handled %8.1f ms, frames %8.1f ms (value %d)\n", i ? "move" : "press", i, s.table,
                    s.handled, s.frames, value);
    }
    const std::vector<int> before = frames();
    listener->first = -1;
    clock.start();
    f.Release(kSliderV);
    const Step release = finish(before);
    std::printf("release    : table %8.1f ms, handled %8.1f ms, frames %8.1f ms\n", release.table, release.handled, release.frames);

    std::vector<double> table, handled, all;
    for (const Step& s : moves) {
        table.push_back(s.table);
        handled.push_back(s.handled);
        all.push_back(s.frames);
    }
    std::printf("moves (%zu, views %dx%d, %d layers): to the first table median %.1f ms; handled %.1f ms; to every view's frame median %.1f ms, "
                "min %.1f, max %.1f\n",
                moves.size(), width, height, layers, Median(table), Median(handled), Median(all), *std::min_element(all.begin(), all.end()),
                *std::max_element(all.begin(), all.end()));
    f.dialog->RemoveListener(listener.get());
    f.DropDialogs();
    return 0;
}
