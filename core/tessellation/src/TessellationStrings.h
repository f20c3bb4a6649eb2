#pragma once
// The tessellation's texts for the user.
#include <string>

namespace Ky {

enum : unsigned int {
    IDS_KYA_FAILED_TO_TESSELLATE_FACE = 7039,
};

// The text of `id` from the core library's table in the thread's UI language.
std::wstring LoadTessellationString(unsigned int id);

}  // namespace Ky
