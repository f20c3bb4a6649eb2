/*
 * Damages serialized openNURBS data in memory and checks that reading it ends in a result instead
 * of a crash. Objects built in code are written as bare version-60 records, while whole 3dm files
 * come from the test data. Both kinds take the same path: the undamaged image has to read first,
 * then copies are cut short or have one byte altered and are read again. A cut copy has to be
 * refused; an altered one may still read. Fixed seeds start the random choices, so a failure can
 * be repeated.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kytest/TestData.h"
#include "opennurbs.h"

namespace {

// Reads a 3dm image from memory; the log collects the reasons.
bool ReadImage(const std::vector<unsigned char>& bytes, std::string& log_text)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size(), bytes.data());
    ON_BinaryArchiveBuffer ar(ON::read3dm, &buffer);
    ON_TextLog log(log_text);
    ONX_Model model;
    return model.Read(ar, &log);
}

class BrepMeshBadInput : public testing::TestWithParam<const char*> {};

// An object record written in an archive of the given version.
std::vector<unsigned char> ObjectImage(const ON_Object& object, int version)
{
    ON_Buffer buffer;
    {
        // The inner block destroys the archive before the buffer is measured and copied out.
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ar.SetArchive3dmVersion(version);
        ar.SetArchiveOpenNURBSVersion(200712190);
        EXPECT_TRUE(ar.WriteObject(object));
    }
    std::vector<unsigned char> bytes(size_t(buffer.Size()));
    buffer.SeekFromStart(0);
    buffer.Read(bytes.size(), bytes.data());
    return bytes;
}

// The record is bare, with no file header to tell its version, so the caller passes the version
// given to ObjectImage. True needs a ReadObject result of exactly 1; whatever object came back is
// deleted either way, and deleting null does nothing.
bool ReadObjectImage(const std::vector<unsigned char>& bytes, int version)
{
    ON_Buffer buffer;
    buffer.Write(bytes.size(), bytes.data());
    buffer.SeekFromStart(0);
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ar.SetArchive3dmVersion(version);
    ar.SetArchiveOpenNURBSVersion(200712190);
    ON_Object* o = nullptr;
    const bool ok = ar.ReadObject(&o) == 1;
    delete o;
    return ok;
}

// A plane face with a render mesh and region topology, and a mesh with an n-gon and double vertices.
std::vector<std::unique_ptr<ON_Object>> NewerForms()
{
    std::vector<std::unique_ptr<ON_Object>> objects;
    auto mesh = std::make_unique<ON_Mesh>();
    const double p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) mesh->SetVertex(i, ON_3dPoint(p[i][0], p[i][1], 0));
    mesh->SetTriangle(0, 0, 1, 2);
    mesh->SetTriangle(1, 0, 2, 3);
    ON_SimpleArray<unsigned int> vi, fi;
    for (unsigned int i = 0; i < 4; ++i) vi.Append(i);
    fi.Append(0), fi.Append(1);
    // The n-gon joins both triangles into one square with the outline 0, 1, 2, 3, so it refers to
    // vertices and faces that have to exist first.
    mesh->AddNgon(vi, fi);
    for (const ON_3fPoint& v : mesh->m_V) mesh->m_dV.Append(ON_3dPoint(v));
    auto brep = std::make_unique<ON_Brep>();
    ON_PlaneSurface plane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
    plane.SetExtents(0, ON_Interval(0, 1), true);
    plane.SetExtents(1, ON_Interval(0, 1), true);
    brep->NewFace(plane);
    // The face gets a mesh of its own, because the original goes into the result as a separate
    // object.
    brep->m_F[0].SetMesh(ON::render_mesh, new ON_Mesh(*mesh));
    // The topology needs two sides for the one face, in the surface's direction and against it.
    // Both lie in region 0, since a lone open face separates nothing.
    auto* topology = new ON_BrepRegionTopology();
    topology->m_R.AppendNew().m_region_index = 0;
    for (int i = 0; i < 2; ++i) {
        ON_BrepFaceSide& fs = topology->m_FS.AppendNew();
        fs.m_faceside_index = i, fs.m_fi = 0, fs.m_srf_dir = i ? -1 : 1, fs.m_ri = 0;
        topology->m_R[0].m_fsi.Append(i);
    }
    EXPECT_TRUE(brep->SetRegionTopology(topology));
    objects.push_back(std::move(mesh));
    objects.push_back(std::move(brep));
    return objects;
}

}  // namespace

// The same for object records of the forms archive version 60 adds: region topology, face meshes, n-gons.
TEST(BrepMeshBadInputForms, TruncatedAndByteFlippedNewerFormsFailCleanly)
{
    std::mt19937 random(20261216);
    for (const auto& object : NewerForms()) {
        const std::vector<unsigned char> original = ObjectImage(*object, 60);
        ASSERT_TRUE(ReadObjectImage(original, 60));
        // The upper bound is the last index, so a cut drops at least one byte; a cut of 0 leaves
        // an empty image.
        std::uniform_int_distribution<size_t> position(0, original.size() - 1);
        for (int i = 0; i < 60; ++i) {
            const size_t cut = position(random);
            EXPECT_FALSE(ReadObjectImage({original.begin(), original.begin() + static_cast<long>(cut)}, 60)) << cut;
        }
        for (int i = 0; i < 200; ++i) {
            std::vector<unsigned char> flipped = original;
            // The mask is 0x81 for even i; for odd i the shift gives 0x102, which the cast trims
            // to 0x02. Neither is zero, so the byte does change: 0x00 becomes 0x81 or 0x02.
            flipped[position(random)] ^= static_cast<unsigned char>(0x81u << (i % 2));
            ReadObjectImage(flipped, 60);  // may read or fail, but must not crash
        }
    }
}

// Files whose objects are breps and meshes: a bounded, seeded sample of truncated and byte-flipped copies must
// fail with a message or read, never crash (run under ASan with build.sh --asan).
TEST_P(BrepMeshBadInput, TruncatedAndByteFlippedCopiesFailCleanly)
{
    KY_REQUIRE_TESTDATA(file, GetParam());
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string log;
    ASSERT_TRUE(ReadImage(original, log)) << log;
    std::mt19937 random(20261216);
    // Damage starts a quarter of the way in, leaving the beginning of the file intact so that
    // reading gets past it.
    std::uniform_int_distribution<size_t> position(original.size() / 4, original.size() - 1);
    for (int i = 0; i < 40; ++i) {
        const size_t cut = position(random);
        std::string text;
        EXPECT_FALSE(ReadImage({original.begin(), original.begin() + static_cast<long>(cut)}, text))
            << "cut at " << cut;
        // A refusal alone is not enough here: the log has to give the user a reason.
        EXPECT_FALSE(text.empty()) << "cut at " << cut;
    }
    for (int i = 0; i < 80; ++i) {
        std::vector<unsigned char> flipped = original;
        const size_t at = position(random);
        flipped[at] ^= static_cast<unsigned char>(0x81u << (i % 2));
        std::string text;
        if (!ReadImage(flipped, text)) {
            EXPECT_FALSE(text.empty()) << "byte " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrepMeshBadInput,
                         testing::Values("3dm/V2/v2_my_brep.3dm", "3dm/V3/v3_my_trimmed_surface.3dm",
                                         "3dm/V4/v4_MechPartB.3dm", "3dm/V2/v2_my_mesh.3dm",
                                         "3dm/V3/v3_my_mesh_with_material.3dm"));
