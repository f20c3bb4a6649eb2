#pragma once
// Hand-made records for reader tests: bytes written inside one chunk of an archive of a given version, then read
// back from inside the same chunk as a file of that version written by a version-7 writer.
#include <functional>

#include "opennurbs.h"

namespace KyTest {

inline bool ReadBackChunk(unsigned int typecode, int version, const std::function<void(ON_BinaryArchive&)>& write,
                          const std::function<bool(ON_BinaryArchive&)>& read)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(version);
        ar.BeginWrite3dmChunk(typecode, 0);
        write(ar);
        ar.EndWrite3dmChunk();
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(version);
    ar.SetArchiveOpenNURBSVersion(0x8E007194u);
    unsigned int tc = 0;
    std::int64_t length = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &length)) return false;
    const bool ok = read(ar);
    return ar.EndRead3dmChunk() && ok;
}

}  // namespace KyTest
