// Start-up of the program. Until the application object exists this shows the bare main window.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "kygl/OffscreenContext.h"

int main(int argc, char** argv)
{
    // "--screenshot FILE": show the window, save a picture of it and exit (headless runs).
    const char* screenshot = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];

    kygl::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("Merovant");
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.menuBar()->addMenu("&File");
    frame.statusBar()->showMessage("Ready");
    frame.resize(1024, 768);
    frame.show();

    if (screenshot) {
        QTimer::singleShot(500, &frame, [&] {
            const bool saved = frame.grab().save(QString::fromLocal8Bit(screenshot));
            std::fprintf(saved ? stdout : stderr, saved ? "screenshot: %s\n" : "cannot save %s\n", screenshot);
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
