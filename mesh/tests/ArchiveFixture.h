#pragma once
// Stores through a real file with the document archive, then loads it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "KymArchive.h"
#include "kytest/TempDir.h"

namespace KyMeshTest {

using Bytes = std::vector<std::uint8_t>;

class ArchiveTest : public KyTest::TempDirTest {
protected:
    std::filesystem::path Path() const { return m_tmp / "archive.bin"; }

    // Runs `store` on a storing archive and returns the bytes it wrote.
    Bytes Store(const std::function<void(Ky::KymArchive&)>& store)
    {
        {
            CFile file(Path().wstring().c_str(), CFile::modeCreate | CFile::modeWrite);
            Ky::KymArchive ar(&file, CArchive::store);
            store(ar);
            ar.Close();
        }
        std::ifstream in(Path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteBytes(const Bytes& bytes)
    {
        std::ofstream out(Path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs `load` on a loading archive over the given bytes.
    void Load(const Bytes& bytes, const std::function<void(Ky::KymArchive&)>& load)
    {
        WriteBytes(bytes);
        CFile file(Path().wstring().c_str(), CFile::modeRead);
        Ky::KymArchive ar(&file, CArchive::load);
        load(ar);
        ar.Close();
    }
};

// Little-endian encodings for building expected streams.
inline void Put(Bytes& b, std::uint64_t v, int width = 8)
{
    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutDouble(Bytes& b, double d)
{
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    Put(b, v);
}

// Runs `f` and reports whether it threw a CArchiveException with `cause` (any cause when -1).
template <class F>
bool ThrowsArchiveException(F&& f, int cause = -1)
{
    try {
        f();
    } catch (CArchiveException* e) {
        const bool match = cause < 0 || e->m_cause == cause;
        e->Delete();
        return match;
    }
    return false;
}

}  // namespace KyMeshTest
