#pragma once
// QOpenGLContext beside GLEW. Qt's GL header warns when GLEW came first, since it would undefine GLEW's macros;
// only the context's own calls are used beside GLEW, never Qt's GL functions, so GLEW's guard is lifted for it
// and put back.
#include <GL/glew.h>

#undef __GLEW_H__
#include <QOpenGLContext>
#define __GLEW_H__
