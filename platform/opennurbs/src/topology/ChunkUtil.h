#pragma once
// Anonymous chunks without version ints, as meshes and breps nest them.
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

}  // namespace on_topology
