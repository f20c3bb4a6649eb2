#pragma once
#include <cstddef>

// Reads a 3dm file of version 5 to 7 and hands it back as one version-4 archive in memory.
extern "C" {
__attribute__((visibility("default"))) bool Load3dm(const wchar_t* path, void*** holder, size_t* size);
__attribute__((visibility("default"))) bool Free3dm(void** holder);
}
