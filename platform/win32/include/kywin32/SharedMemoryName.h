#pragma once
// The POSIX shared-memory object behind a named file mapping: one per name, user and runtime folder
// ("/Orvane-<name>-<uid>-<hash of the runtime folder>"). The users of an object are judged by lock files in the
// runtime folder, so processes meet only under the same folder: one that runs under another folder never takes a
// live object for a leftover. Empty when there is no runtime folder.
#include <string>

namespace kywin32 {
std::string SharedMemoryObjectName(const std::string& plainName);
}
