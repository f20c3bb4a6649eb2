/*
 * Registers a table that pairs a string id with its English and Japanese text.
 */
#include "RenderStrings.h"

#include <windows.h>

namespace {

const kywin32::StringResource kRenderStrings[] = {
    {IDS_KYV_OPENGL21_NOT_SUPPORTED, L"Display driver doesn't support OpenGL 2.1.",
     L"ディスプレイドライバーが OpenGL 2.1 に対応していません。"},
};
KY_REGISTER_STRING_TABLE(kRenderStrings);

}  // namespace
