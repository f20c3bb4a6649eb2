#pragma once
// The core library's own texts for shape names and labels.
#include <string>

namespace Ky {

enum : unsigned int {
    IDS_KYM_ANNOTATION = 7025,
    IDS_KYM_EDGE = 7026,
    IDS_KYM_FACE = 7027,
    IDS_KYM_VERTEX = 7029,
};

// The text of `id` from the core library's table in the thread's UI language.
std::wstring LoadModelString(unsigned int id);

}  // namespace Ky
