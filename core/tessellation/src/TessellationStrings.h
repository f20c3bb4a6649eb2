#pragma once
// The tessellation's texts for the user.
#include <string>

namespace Ky {

enum : unsigned int {
    IDS_KYA_FAILED_TO_TESSELLATE_FACE = 7039,
    IDS_KYA_FACE_LEFT_OUT = 7101,
    IDS_KYA_FACE_WITHOUT_SURFACE = 7102,
    IDS_KYA_FACE_WITHOUT_BOUNDARY = 7103,
    IDS_KYA_FACE_LOOPS_CROSS = 7104,
    IDS_KYA_FACE_TRIANGULATION_FAILED = 7105,
    IDS_KYA_FACE_DEGENERATE_REMOVAL_FAILED = 7106,
    IDS_KYA_FACE_WITHOUT_TRIANGLE = 7107,
};

// The text of `id` from the core library's table in the thread's UI language.
std::wstring LoadTessellationString(unsigned int id);

}  // namespace Ky
