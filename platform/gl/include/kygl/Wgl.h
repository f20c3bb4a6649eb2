#pragma once
// The WGL calls of the rendering code, with WGL's results, over Qt and EGL.
//
// A device context resolves through WindowFromDC. SetPixelFormat on a window's DC gives the window a hosted QWindow
// of OpenGL surface type (compatibility 4.5 with the deprecated functions, RGBA8, depth 24, stencil 0, the format's
// samples) and wglCreateContext a QOpenGLContext on it. A null DC, a memory DC, and the window of a Qt platform
// without window GL (offscreen, minimal) get an EGL surfaceless context instead whose stand-in frame buffer (RGBA8,
// depth 24, stencil 0) is what frame buffer 0 is on a window: GetDefaultFramebuffer names it. The stand-in is sized
// to the DC's bitmap (a window's client area; 1 x 1 for a null DC) when the context is made current, and copied into
// that bitmap when the frame ends (the context is released, or SwapBuffers).
#include "kywin32/WinTypes.h"

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080

#define WGL_DRAW_TO_WINDOW_ARB 0x2001
#define WGL_DRAW_TO_BITMAP_ARB 0x2002
#define WGL_ACCELERATION_ARB 0x2003
#define WGL_SUPPORT_GDI_ARB 0x200F
#define WGL_SUPPORT_OPENGL_ARB 0x2010
#define WGL_DOUBLE_BUFFER_ARB 0x2011
#define WGL_PIXEL_TYPE_ARB 0x2013
#define WGL_COLOR_BITS_ARB 0x2014
#define WGL_ALPHA_BITS_ARB 0x201B
#define WGL_DEPTH_BITS_ARB 0x2022
#define WGL_STENCIL_BITS_ARB 0x2023
#define WGL_NO_ACCELERATION_ARB 0x2025
#define WGL_GENERIC_ACCELERATION_ARB 0x2026
#define WGL_FULL_ACCELERATION_ARB 0x2027
#define WGL_TYPE_RGBA_ARB 0x202B
#define WGL_SAMPLE_BUFFERS_ARB 0x2041
#define WGL_SAMPLES_ARB 0x2042

typedef int (*PROC)();
typedef BOOL (*PFNWGLCHOOSEPIXELFORMATARBPROC)(HDC hdc, const int* piAttribIList, const FLOAT* pfAttribFList,
                                               UINT nMaxFormats, int* piFormats, UINT* nNumFormats);

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
int GetPixelFormat(HDC hdc);
HGLRC wglCreateContext(HDC hdc);
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
BOOL wglDeleteContext(HGLRC hglrc);
// Per thread, as in WGL.
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
BOOL wglShareLists(HGLRC hglrc1, HGLRC hglrc2);
BOOL SwapBuffers(HDC hdc);
PROC wglGetProcAddress(LPCSTR name);

namespace kygl {

// The frame buffer that stands for frame buffer 0 in the current context: the stand-in of an EGL context, 0 on a
// window (and when no kygl context is current).
unsigned GetDefaultFramebuffer();

// Test switches: hide wglChoosePixelFormatARB from wglGetProcAddress; the attribute lists it was called with.
void SetChoosePixelFormatARBAvailable(bool available);
struct ChoosePixelFormatCall {
    int attributes[64];
    int count;  // number of ints before the terminating pair
    int found;  // formats found
};
const ChoosePixelFormatCall* GetChoosePixelFormatCalls(int* number);
void ClearChoosePixelFormatCalls();
// The most samples a pixel format offers (GL_MAX_SAMPLES of the first context, at most 4).
int MaxPixelFormatSamples();

}  // namespace kygl
