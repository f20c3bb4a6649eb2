/*
 * Loads the plug-in library, has it turn a 3dm file into a block of memory and checks that the
 * block reads as a model. The path runs from LoadBlock through a BinaryArchiveReader over Block()
 * and BlockSize() into ONX_Model::Read, and the result is set against a direct read of the same
 * file. The archive works on the plug-in's pointer, so the block is read before Unload is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BinaryArchiveReader.h"
#include "kyexchange/QuorvinPlugin.h"
#include "kytest/TestData.h"
#include "kytest/WidePath.h"
#include "opennurbs.h"

namespace {

using KyTest::Wide;

TEST(QuorvinPlugin, IsFoundBesideTheCoreLibrary)
{
    Ky::QuorvinPlugin plugin;
    EXPECT_TRUE(plugin.IsLoaded());
    EXPECT_EQ(plugin.Block(), nullptr);
    EXPECT_EQ(plugin.BlockSize(), 0u);
}

TEST(QuorvinPlugin, AMissingFileOrEntryLeavesTheHolderEmpty)
{
    Ky::QuorvinPlugin missing(L"/no/such/folder/libQuorvin.so");
    EXPECT_FALSE(missing.IsLoaded());
    // An empty holder answers with false, so a caller may ask for a block without testing IsLoaded
    // first.
    EXPECT_FALSE(missing.LoadBlock(L"/no/such/file.3dm"));
    // A library without the two entries counts as missing.
    Ky::QuorvinPlugin other(ON_wString(KY_OPENNURBS_PATH).Array());
    EXPECT_FALSE(other.IsLoaded());
}

TEST(QuorvinPlugin, AFileThatCannotBeLoadedHoldsNoBlock)
{
    Ky::QuorvinPlugin plugin;
    ASSERT_TRUE(plugin.IsLoaded());
    EXPECT_FALSE(plugin.LoadBlock(L"/no/such/file.3dm"));
    EXPECT_EQ(plugin.Block(), nullptr);
    EXPECT_EQ(plugin.BlockSize(), 0u);
}

TEST(QuorvinPlugin, TheBlockReadsAsTheSameModel)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V4/v4_example_file.3dm");
    Ky::QuorvinPlugin plugin;
    ASSERT_TRUE(plugin.IsLoaded());
    ASSERT_TRUE(plugin.LoadBlock(Wide(file).c_str()));
    // A second load gives the first block back before taking the new one.
    ASSERT_TRUE(plugin.LoadBlock(Wide(file).c_str()));
    ASSERT_NE(plugin.Block(), nullptr);
    ONX_Model fromBlock;
    {
        Ky::BinaryArchiveReader archive(plugin.Block(), plugin.BlockSize());
        ASSERT_TRUE(fromBlock.Read(archive));
        // The model must use up the whole block: bytes left over would mean that size and content
        // disagree.
        EXPECT_TRUE(archive.AtEnd());
    }
    // From here on only the model is used, so it has to stand without the block it was read from.
    plugin.Unload();
    EXPECT_FALSE(plugin.IsLoaded());
    ONX_Model direct;
    ASSERT_TRUE(direct.Read(file.string().c_str()));
    EXPECT_EQ(fromBlock.m_3dm_file_version, 4);
    ASSERT_EQ(fromBlock.m_object_table.Count(), direct.m_object_table.Count());
    for (int i = 0; i < direct.m_object_table.Count(); ++i) {
        const ON_Object* a = fromBlock.m_object_table[i].m_object;
        const ON_Object* b = direct.m_object_table[i].m_object;
        // Both null or both set. This has to stop the test, since the branch below looks only at a
        // before it dereferences b as well.
        ASSERT_EQ(a == nullptr, b == nullptr) << i;
        if (a) {
            EXPECT_STREQ(a->ClassId()->ClassName(), b->ClassId()->ClassName()) << i;
        }
    }
}

// The way the importer takes for newer files: the block of a version-7 model reads as a version-4 model with the
// same tables.
TEST(QuorvinPlugin, AVersion7ModelComesBackAsVersion4)
{
    KY_REQUIRE_TESTDATA(file, "3dm/samples/gearbox-v7.3dm");
    Ky::QuorvinPlugin plugin;
    ASSERT_TRUE(plugin.LoadBlock(Wide(file).c_str()));
    ONX_Model fromBlock;
    Ky::BinaryArchiveReader archive(plugin.Block(), plugin.BlockSize());
    ASSERT_TRUE(fromBlock.Read(archive));
    ONX_Model direct;
    ASSERT_TRUE(direct.Read(file.string().c_str()));
    // openNURBS numbers file versions from 5 on in tens, so version 7 reads as 70 while version 4
    // stays 4.
    EXPECT_EQ(direct.m_3dm_file_version, 70);
    EXPECT_EQ(fromBlock.m_3dm_file_version, 4);
    EXPECT_EQ(fromBlock.m_object_table.Count(), direct.m_object_table.Count());
    EXPECT_EQ(fromBlock.m_layer_table.Count(), direct.m_layer_table.Count());
    EXPECT_EQ(fromBlock.m_material_table.Count(), direct.m_material_table.Count());
    EXPECT_EQ(fromBlock.m_idef_table.Count(), direct.m_idef_table.Count());
    for (int i = 0; i < direct.m_layer_table.Count(); ++i)
        EXPECT_EQ(fromBlock.m_layer_table[i].m_parent_layer_id, direct.m_layer_table[i].m_parent_layer_id) << i;
}

TEST(QuorvinPlugin, ATruncatedBlockFailsToRead)
{
    KY_REQUIRE_TESTDATA(file, "3dm/V4/v4_example_file.3dm");
    Ky::QuorvinPlugin plugin;
    ASSERT_TRUE(plugin.LoadBlock(Wide(file).c_str()));
    // An empty block, both sides of 32 bytes, the middle, and one byte short: even the smallest
    // loss at the end must make the read fail.
    for (const size_t cut : {size_t{0}, size_t{31}, size_t{32}, plugin.BlockSize() / 2, plugin.BlockSize() - 1}) {
        Ky::BinaryArchiveReader archive(plugin.Block(), cut);
        ONX_Model model;
        std::string log_text;
        ON_TextLog log(log_text);
        EXPECT_FALSE(model.Read(archive, &log)) << cut;
    }
}

}  // namespace
