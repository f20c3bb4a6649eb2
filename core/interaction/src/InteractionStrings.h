#pragma once
// Ids of the interaction framework's strings in the core library's string table.

namespace Ky {

constexpr unsigned int IDS_KYC_PICK_FOCUS_POINT = 7036;
constexpr unsigned int IDS_KYW_CANNOT_CLOSE_COMMAND_RUNNING = 7037;

}  // namespace Ky
