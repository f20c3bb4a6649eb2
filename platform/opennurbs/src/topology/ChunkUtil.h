#pragma once
// Anonymous chunks as meshes and breps nest them: bare, or opening with a major and minor version.
#include "opennurbs.h"

namespace on_topology {

// Reads an anonymous chunk and calls body inside it; the chunk end is always sought.
template <class F>
bool ReadInAnonymousChunk(ON_BinaryArchive& ar, F body)
{
    unsigned int tc = 0;
    std::int64_t length = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &length)) return false;
    const bool ok = tc == TCODE_ANONYMOUS_CHUNK && body();
    return ar.EndRead3dmChunk(true) && ok;
}

template <class F>
bool WriteInAnonymousChunk(ON_BinaryArchive& ar, F body)
{
    if (!ar.BeginWrite3dmBigChunk(TCODE_ANONYMOUS_CHUNK, 0)) return false;
    const bool ok = body();
    return ar.EndWrite3dmChunk() && ok;
}

// A chunk of version (major, minor) around what body writes.
template <class F>
bool WriteInVersionedChunk(ON_BinaryArchive& ar, int major, int minor, F body)
{
    if (!ar.BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, major, minor)) return false;
    const bool ok = body();
    return ar.EndWrite3dmChunk() && ok;
}

// Reads a versioned chunk of major version 1 and calls body inside it; the chunk end is always sought.
template <class F>
bool ReadInVersionedChunk(ON_BinaryArchive& ar, F body)
{
    int major = 0, minor = 0;
    if (!ar.BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) return false;
    const bool ok = major == 1 && body();
    return ar.EndRead3dmChunk(true) && ok;
}

}  // namespace on_topology
