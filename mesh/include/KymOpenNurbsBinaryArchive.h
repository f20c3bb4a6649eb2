#pragma once
#include <afx.h>
#include <opennurbs.h>

#include <cstdint>

#include "KyMeshExport.h"

namespace Ky {

// An openNURBS archive that reads and writes in the file under a CArchive, from the position
// the CArchive stands at, so that openNURBS data sit inline in the document stream.
class KY_MESH_API KymOpenNurbsBinaryArchive : public ON_BinaryArchive {
public:
    // Flushes `ar` so that its file stands at the archive's logical position, and starts there.
    explicit KymOpenNurbsBinaryArchive(CArchive& ar);
    ~KymOpenNurbsBinaryArchive() override;

    std::uint64_t CurrentPosition() const override;
    bool SeekFromCurrentPosition(std::int64_t offset) override;
    bool SeekFromStart(std::uint64_t offset) override;
    bool AtEnd() const override;
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t count, const void* buffer) override;
    bool Flush() override;

private:
    CFile* m_pFile = nullptr;
    std::uint64_t m_nStartPosition = 0;
};

}  // namespace Ky
