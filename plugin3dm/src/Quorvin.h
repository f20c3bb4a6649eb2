#pragma once
#include <cstddef>

// Reads a 3dm file of version 5 to 7 (or older) and hands it back as one version-4 archive in memory: *holder
// receives a one-element array whose element is the byte block, *size its byte count. Both stay untouched on false.
extern "C" {
__attribute__((visibility("default"))) bool Load3dm(const wchar_t* path, void*** holder, size_t* size);
// Frees what Load3dm handed back; a null holder is accepted. Always true.
__attribute__((visibility("default"))) bool Free3dm(void** holder);
}
