#pragma once
// The geometry texts of the core library's string table.
#include <string>

namespace Ky {

enum : unsigned int {
    IDS_KYA_NO_POLYGON = 7042,
    IDS_KYA_MULTIPLE_EDGES = 7044,
    IDS_KYA_FREE_EDGES = 7045,
};

// The text of `id` in the thread's UI language, as a multibyte string of the user's code page.
std::string LoadGeometryMessage(unsigned int id);

}  // namespace Ky
