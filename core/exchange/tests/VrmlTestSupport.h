#pragma once
// Shared by the VRML tests: files written from text, an observer, imports of text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyexchange/VRMLImporter.h"
#include "kytest/TempDir.h"

namespace VrmlTest {

using namespace Ky::VRMLImporterNS;

class CountingObserver : public VRMLImporterProgressObserver {
public:
    explicit CountingObserver(int stopAt = -1) : m_stopAt(stopAt) {}
    bool OnProgress(const std::pair<std::uint64_t, std::uint64_t>& progress) override
    {
        last = progress;
        return ++calls != m_stopAt;
    }
    int calls = 0;
    std::pair<std::uint64_t, std::uint64_t> last{};

private:
    int m_stopAt;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header line and `body` as a file in `dir`, imported.
inline bool ImportText(VRMLImporter& importer, const std::filesystem::path& dir, const std::string& body,
                       const std::string& name = "scene.wrl")
{
    const auto path = dir / name;
    WriteFile(path, "#VRML V2.0 utf8\n" + body);
    CountingObserver observer;
    return importer.Import(path.string().c_str(), observer);
}

}  // namespace VrmlTest
