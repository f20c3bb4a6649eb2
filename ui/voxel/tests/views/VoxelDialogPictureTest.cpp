// The voxel dialog and the segment list in Japanese beside the views of a 64^3 volume, on an X server (a child
// process on Qt's xcb platform): the frame is grabbed from the server and saved as voxel-dialogs-ja.png in the
// build folder; and the time from a slider step to the redrawn views.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <iostream>
#include <utility>

#include "RenderTestSupport.h"
#include "VoxelDialogFrame.h"
#include "kyrender/KyvModelDrawer.h"
#include "kywin32/StringTable.h"

namespace voxel_dialog_picture_test {

using KyVoxelDialogTest::VoxelDialogFrame;

bool Greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 30;
}

int CountGreenish(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Greenish(image.pixel(x, y));
    return n;
}

// On a loaded machine the software driver's frames can still be on their way to the server after a short
// pump: a window counts as drawn once two grabs in a row agree.
QImage GrabSettled(WId window)
{
    QImage last;
    for (int attempt = 0; attempt < 40; ++attempt) {
        KyInteractionTest::Pump(80);
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (!last.isNull() && shot == last) return shot;
        last = std::move(shot);
    }
    return last;
}

QImage GrabView(Ky::KyvView* view)
{
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    QWindow* hosted = view->KyHostedWindow();
    return hosted ? GrabSettled(hosted->winId()) : QImage();
}

TEST(VoxelDialogPictureChild, JapaneseDialogsBesideTheVolume)
{
    if (!KyRenderTest::IsChild()) GTEST_SKIP() << "runs in a child process";
    SetThreadUILanguage(kywin32::kLangJapanese);
    VoxelDialogFrame f;
    f.fixture->frame->MoveWindow(0, 0, 1270, 1010);
    f.MakeDialogs();
    for (Ky::KyvView* v : {f.view1, f.view2, f.view3}) {
        KyRenderTest::SizeViewClient(v, 420, 340, 0);
        v->GetModelDrawer()->SetVoxelLayerNum(128);
        ASSERT_TRUE(f.fixture->Exposed(v));
        v->SetAnimateTime(0);
        v->SetVisibleXYZAxis(false);
        v->GetModelDrawer()->SetShowBoundingBox(false);
        ASSERT_TRUE(v->ChangeViewDirection(Ky::VIEW_ISO));
    }
    EXPECT_EQ(f.Text(3500), L"境界面表示");
    EXPECT_EQ(f.Text(3102), L"ボリューム値の範囲(0～65535)");
    EXPECT_EQ(f.Text(3610), L"カラーマップ編集");
    // The threshold display in green from 20000 up: the inner ball shows.
    KyUI::VoxelDialog::PresetData p;
    p.sName = L"緑の球";
    p.colorV = RGB(0, 220, 0);
    p.nV = 20000;
    KyUI::VoxelDialog::SegmentData cube;
    cube.id = 1;
    cube.name = L"中心の立方体";
    cube.color = RGB(230, 40, 40);
    KyUI::VoxelDialog::SegmentData rest;
    rest.id = 2;
    rest.name = L"外側";
    rest.display_type = 0;
    rest.opacity_type = 0;
    p.segments = {cube, rest};
    f.dialog->SetParameter(p);
    f.NamePreset(L"緑の球");
    f.Click(3600);
    std::array<bool, 65536> selected{};
    selected[1] = true;
    f.dialog->SetSelectedSegmentAry(selected);
    f.Click(3502);                 // the colour map display makes its map and picture
    EXPECT_EQ(f.Text(3610), L"");  // the map's picture stands in for the text
    f.Click(3500);
    KyInteractionTest::Pump(200);

    const QImage ball = GrabView(f.view2);
    EXPECT_GT(CountGreenish(ball), ball.width() * ball.height() / 40);

    // A slider step to redrawn views.
    f.Focus(3400);
    QElapsedTimer timer;
    timer.start();
    f.Drag(3400, {30000});
    const qint64 step = timer.elapsed();
    std::cout << "slider step to redrawn views: " << step << " ms" << std::endl;
    const QImage smaller = GrabView(f.view2);
    EXPECT_LT(CountGreenish(smaller), CountGreenish(ball));
    f.Drag(3400, {20000});
    f.NamePreset(L"緑の球");
    f.Click(3600);
    EXPECT_EQ(f.ComboItems(), std::vector<std::wstring>{L"緑の球"});

    KyInteractionTest::Pump(200);
    QWidget* top = f.fixture->frame->KyWidget()->window();
    // The views' last full redraw may still be queued behind the slider's release on a loaded machine: the release
    // redraws for about 4 s on a quiet one, and ten times that beside a full test run.
    QElapsedTimer wait;
    wait.start();
    QImage shot = GrabSettled(top->winId());
    while (CountGreenish(shot) <= CountGreenish(ball) / 2 && wait.elapsed() < 120000) shot = GrabSettled(top->winId());
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(KY_SCREENSHOT_DIR "/voxel-dialogs-ja.png")));
    EXPECT_GT(CountGreenish(shot), CountGreenish(ball) / 2);
    f.DropDialogs();
    SetThreadUILanguage(0);
}

TEST(VoxelDialogPicture, OnAnXServer)
{
    if (KyRenderTest::IsChild()) GTEST_SKIP();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    KyTest::ProcessResult result;
    EXPECT_TRUE(KyRenderTest::RunChildTest("VoxelDialogPictureChild.JapaneseDialogsBesideTheVolume",
                                           {{"QT_QPA_PLATFORM", "xcb"}}, &result))
        << result.output << result.errors;
    std::cout << result.output << std::endl;
}

}  // namespace voxel_dialog_picture_test
