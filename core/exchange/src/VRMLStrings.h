#pragma once
// The VRML reader's texts in the core library's string table.
#include <string>

namespace Ky::VRMLImporterNS {

enum : unsigned int {
    IDS_KYX_VRML1_FILE = 7023,
    IDS_KYX_NOT_VRML2_FILE = 7024,
};

// The text of `id` from the core library's table in the thread's UI language.
std::wstring LoadVRMLString(unsigned int id);

}  // namespace Ky::VRMLImporterNS
