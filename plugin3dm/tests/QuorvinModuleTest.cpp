#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kytest/Process.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"
#include "opennurbs.h"

namespace fs = std::filesystem;

namespace {

using Load3dmFn = bool (*)(const wchar_t*, void***, size_t*);
using Free3dmFn = bool (*)(void**);

struct Library {
    void* handle = dlopen(KY_QUORVIN_PATH, RTLD_NOW | RTLD_LOCAL);
    Load3dmFn load = handle ? reinterpret_cast<Load3dmFn>(dlsym(handle, "Load3dm")) : nullptr;
    Free3dmFn release = handle ? reinterpret_cast<Free3dmFn>(dlsym(handle, "Free3dm")) : nullptr;
    ~Library()
    {
        if (handle) dlclose(handle);
    }
};

std::wstring Wide(const fs::path& p)
{
    return ON_wString(p.string().c_str()).Array();
}

std::vector<char> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const char* data, size_t size)
{
    std::ofstream(p, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

// The classes and boxes of a model's objects, one line each.
std::string ObjectSummary(const ONX_Model& model)
{
    std::ostringstream out;
    for (int i = 0; i < model.m_object_table.Count(); ++i) {
        const ON_Object* object = model.m_object_table[i].m_object;
        if (!object) continue;
        const ON_Geometry* g = ON_Geometry::Cast(object);
        const ON_BoundingBox box = g ? g->BoundingBox() : ON_BoundingBox();
        out << object->ClassId()->ClassName() << " " << box.m_min.x << " " << box.m_min.y << " " << box.m_min.z << " "
            << box.m_max.x << " " << box.m_max.y << " " << box.m_max.z << "\n";
    }
    return out.str();
}

bool ReadBlock(void** holder, size_t size, ONX_Model& model)
{
    ON_Buffer buffer;
    buffer.Write(size, holder[0]);
    buffer.SeekFromStart(0);
    ON_BinaryArchiveBuffer archive(ON::read3dm, &buffer);
    std::string log_text;
    ON_TextLog log(log_text);
    return model.Read(archive, &log);
}

class QuorvinModule : public KyTest::TempDirTest {};

TEST(QuorvinModuleExports, ExactlyTheTwoFunctions)
{
    const auto nm = KyTest::RunProcess({"nm", "-D", "--defined-only", KY_QUORVIN_PATH});
    ASSERT_EQ(nm.exitCode, 0) << nm.errors;
    std::vector<std::string> exported;
    std::istringstream lines(nm.output);
    for (std::string address, kind, name; lines >> address >> kind >> name;)
        if (kind == "T" || kind == "W" || kind == "D" || kind == "B" || kind == "V") exported.push_back(name);
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, (std::vector<std::string>{"Free3dm", "Load3dm"}));
}

TEST(QuorvinModuleExports, LinksTheSharedOpenNurbsLibrary)
{
    const auto ldd = KyTest::RunProcess({"readelf", "-d", KY_QUORVIN_PATH});
    ASSERT_EQ(ldd.exitCode, 0) << ldd.errors;
    EXPECT_NE(ldd.output.find("libopennurbs.so"), std::string::npos) << ldd.output;
}

TEST_F(QuorvinModule, MissingFileLeavesTheCallersVariablesUntouched)
{
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    ASSERT_NE(lib.load, nullptr);
    ASSERT_NE(lib.release, nullptr);
    void** holder = reinterpret_cast<void**>(0x1234);
    size_t size = 77;
    EXPECT_FALSE(lib.load(L"/no/such/file.3dm", &holder, &size));
    EXPECT_EQ(holder, reinterpret_cast<void**>(0x1234));
    EXPECT_EQ(size, 77u);
    EXPECT_TRUE(lib.release(nullptr));
    // A file that is not a 3dm file at all.
    WriteBytes(m_tmp / "text.3dm", "hello", 5);
    EXPECT_FALSE(lib.load(Wide(m_tmp / "text.3dm").c_str(), &holder, &size));
    EXPECT_EQ(holder, reinterpret_cast<void**>(0x1234));
    EXPECT_EQ(size, 77u);
}

TEST_F(QuorvinModule, AVersion4FileComesBackAsAVersion4BlockWithTheSameObjects)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V4/v4_example_file.3dm");
    Library lib;
    ASSERT_NE(lib.load, nullptr) << dlerror();
    const int begun = ON::BeginCount();
    void** holder = nullptr;
    size_t size = 0;
    ASSERT_TRUE(lib.load(Wide(file).c_str(), &holder, &size));
    EXPECT_EQ(ON::BeginCount(), begun);
    ASSERT_NE(holder, nullptr);
    ASSERT_GT(size, 32u);
    const char* bytes = static_cast<const char*>(holder[0]);
    EXPECT_EQ(std::string(bytes, 32), "3D Geometry File Format        4");
    ONX_Model fromBlock, direct;
    EXPECT_TRUE(ReadBlock(holder, size, fromBlock));
    EXPECT_TRUE(lib.release(holder));
    ASSERT_TRUE(direct.Read(file.string().c_str()));
    EXPECT_EQ(fromBlock.m_3dm_file_version, 4);
    EXPECT_EQ(fromBlock.m_layer_table.Count(), direct.m_layer_table.Count());
    EXPECT_EQ(fromBlock.m_material_table.Count(), direct.m_material_table.Count());
    EXPECT_EQ(ObjectSummary(fromBlock), ObjectSummary(direct));
}

TEST_F(QuorvinModule, Version5To7FilesComeBackAsVersion4Blocks)
{
    std::vector<fs::path> files;
    for (const char* folder : {"3dm/V5", "3dm/V6", "3dm/V7"})
        if (auto dir = KyTest::FindTestData(folder))
            for (const auto& e : fs::directory_iterator(*dir))
                if (e.path().extension() == ".3dm") files.push_back(e.path());
    if (files.empty()) GTEST_SKIP() << "no version 5-7 test files";
    Library lib;
    ASSERT_NE(lib.load, nullptr) << dlerror();
    for (const fs::path& file : files) {
        void** holder = nullptr;
        size_t size = 0;
        ASSERT_TRUE(lib.load(Wide(file).c_str(), &holder, &size)) << file;
        EXPECT_EQ(std::string(static_cast<const char*>(holder[0]), 32), "3D Geometry File Format        4") << file;
        ONX_Model fromBlock, direct;
        EXPECT_TRUE(ReadBlock(holder, size, fromBlock)) << file;
        EXPECT_TRUE(lib.release(holder));
        ASSERT_TRUE(direct.Read(file.string().c_str())) << file;
        EXPECT_EQ(fromBlock.m_object_table.Count(), direct.m_object_table.Count()) << file;
        EXPECT_EQ(fromBlock.m_layer_table.Count(), direct.m_layer_table.Count()) << file;
    }
}

// The importer reads the block at once: its buffers are stored, so a mesh's vertex array is in it byte for byte.
TEST_F(QuorvinModule, TheBlockStoresItsBuffersUncompressed)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V7/v7_my_mesh_with_material.3dm");
    ONX_Model direct;
    ASSERT_TRUE(direct.Read(file.string().c_str()));
    const ON_Mesh* mesh = nullptr;
    for (int i = 0; i < direct.m_object_table.Count(); ++i)
        if (const ON_Mesh* m = ON_Mesh::Cast(direct.m_object_table[i].m_object);
            m && (!mesh || m->m_V.Count() > mesh->m_V.Count()))
            mesh = m;
    ASSERT_NE(mesh, nullptr);
    const auto* vertices = reinterpret_cast<const char*>(mesh->m_V.Array());
    const std::string expected(vertices, sizeof(ON_3fPoint) * size_t(mesh->m_V.Count()));
    ASSERT_GT(expected.size(), 256u) << "the mesh is too small to be deflated at all";
    Library lib;
    ASSERT_NE(lib.load, nullptr) << dlerror();
    void** holder = nullptr;
    size_t size = 0;
    ASSERT_TRUE(lib.load(Wide(file).c_str(), &holder, &size));
    const std::string block(static_cast<const char*>(holder[0]), size);
    EXPECT_TRUE(lib.release(holder));
    EXPECT_NE(block.find(expected), std::string::npos);
}

TEST_F(QuorvinModule, Version8IsRefusedWithoutTouchingTheCaller)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V8/v8_caps_and_joins.3dm");
    Library lib;
    ASSERT_NE(lib.load, nullptr) << dlerror();
    void** holder = reinterpret_cast<void**>(0x5678);
    size_t size = 5;
    EXPECT_FALSE(lib.load(Wide(file).c_str(), &holder, &size));
    EXPECT_EQ(holder, reinterpret_cast<void**>(0x5678));
    EXPECT_EQ(size, 5u);
}

// The leak check runs this under a leak detector with KY_QUORVIN_CYCLES=200.
TEST_F(QuorvinModule, LoadingAndUnloadingAroundEveryImportKeepsNothing)
{
    // Extrusions, written as breps and surfaces, take the most of the plug-in's paths.
    KY_REQUIRE_TESTDATA(file, "3dm/V5/v5_extrusions.3dm");
    const char* env = std::getenv("KY_QUORVIN_CYCLES");
    const int cycles = env ? std::max(1, std::atoi(env)) : 10;
    const int begun = ON::BeginCount();
    for (int i = 0; i < cycles; ++i) {
        Library lib;
        ASSERT_NE(lib.load, nullptr) << dlerror();
        void** holder = nullptr;
        size_t size = 0;
        ASSERT_TRUE(lib.load(Wide(file).c_str(), &holder, &size)) << "cycle " << i;
        EXPECT_TRUE(lib.release(holder));
        EXPECT_EQ(ON::BeginCount(), begun);
    }
}

// Truncated and byte-flipped copies are refused, never crash; the sample is bounded and seeded.
TEST_F(QuorvinModule, DamagedCopiesAreRefused)
{
    std::vector<fs::path> sources;
    for (const char* name : {"3dm/V4/v4_example_file.3dm", "3dm/V5/v5_my_brep.3dm", "3dm/V6/my_mesh.3dm",
                             "3dm/V7/v7_my_curves.3dm", "3dm/V7/v7_my_trimmed_surface.3dm"})
        if (auto p = KyTest::FindTestData(name)) sources.push_back(*p);
    if (sources.empty()) GTEST_SKIP() << "no 3dm test files";
    Library lib;
    ASSERT_NE(lib.load, nullptr) << dlerror();
    std::mt19937 random(20261216);
    for (const fs::path& source : sources) {
        const std::vector<char> bytes = ReadBytes(source);
        ASSERT_GT(bytes.size(), 64u);
        const fs::path copy = m_tmp / "damaged.3dm";
        for (int k = 0; k < 12; ++k) {
            std::uniform_int_distribution<size_t> at(0, bytes.size() - 2);
            const size_t length = at(random);
            WriteBytes(copy, bytes.data(), length);
            void** holder = nullptr;
            size_t size = 0;
            const bool loaded = lib.load(Wide(copy).c_str(), &holder, &size);
            EXPECT_FALSE(loaded) << source << " cut to " << length << " bytes";
            if (loaded) lib.release(holder);
        }
        for (int k = 0; k < 12; ++k) {
            std::vector<char> flipped = bytes;
            std::uniform_int_distribution<size_t> at(32, bytes.size() - 1);
            const size_t where = at(random);
            flipped[where] = static_cast<char>(~flipped[where]);
            WriteBytes(copy, flipped.data(), flipped.size());
            void** holder = nullptr;
            size_t size = 0;
            // A flip in bytes that no check covers may still load; then the block must be a whole archive.
            if (lib.load(Wide(copy).c_str(), &holder, &size)) {
                ONX_Model model;
                EXPECT_TRUE(ReadBlock(holder, size, model)) << source << " flipped at " << where;
                lib.release(holder);
            }
        }
    }
}

}  // namespace
