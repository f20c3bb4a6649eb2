#include "kytest/QtTest.h"

#include <QApplication>

#include <cstdlib>

#include "kygl/OffscreenContext.h"

namespace KyTest {

QApplication& QtApp()
{
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        kygl::SetDefaultSurfaceFormat();
        static int argc = 1;
        static char name[] = "kytest";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace KyTest
