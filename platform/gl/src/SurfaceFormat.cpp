#include <QByteArray>
#include <QSurfaceFormat>
#include <QtGlobal>

#include "kygl/OffscreenContext.h"

namespace kygl {

void SetDefaultSurfaceFormat()
{
    // On X, Qt's GLX configs give 32 depth bits for 24 (and stencil besides), which breaks the depth blits between
    // frame buffers and windows; its EGL integration gives exactly depth 24 and no stencil.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", QByteArray("xcb_egl"));
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setAlphaBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

}  // namespace kygl
