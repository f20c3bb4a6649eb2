// Display caches without a frame: chunk arithmetic, validity by change counters, the two lookups, the screened
// subset and the normal-length rule.
#include <gtest/gtest.h>

#include <KyaMeshPrimitive.h>

#include "kymodel/KymBody.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymPointSet.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/ShapeDowncast.h"

namespace {

using Ky::KyvModelDrawer;
using Cache = KyvModelDrawer::NormalScreeningDisplayCache;

// Keeps every n-th item; total when n is 1.
class KeepEvery : public KyvModelDrawer::ScreeningOperator {
public:
    explicit KeepEvery(unsigned n) : m_n(n) {}
    // Integer division: 12 items with n = 2 keep 6. The divisor must not be 0.
    unsigned GetScreenedCount(unsigned, bool, unsigned total) const override { return total / m_n; }

private:
    unsigned m_n;
};

TEST(DisplayCacheChunks, OneMoreChunkForEveryFullGigabyte)
{
    // Positions, normals and colours: 28 bytes a corner.
    EXPECT_TRUE(Cache::CalcChunkEnds(28 * 3, 10'000'000).empty());
    // 84 bytes a triangle times 20 million is 1.68e9 bytes, which holds one full 2^30, so there
    // are two chunks and a single cut at half. The 10 million above make 0.84e9 bytes and need no
    // cut.
    EXPECT_EQ(Cache::CalcChunkEnds(28 * 3, 20'000'000), std::vector<unsigned>{10'000'000});
    EXPECT_EQ(Cache::CalcChunkEnds(KyvModelDrawer::PointSetDisplayCache::kBytesPerPoint, 40'000'000),
              std::vector<unsigned>{20'000'000});
    // Three full gigabytes give four chunks, cut at total * i / 4 rounded down: 3221225477 / 4 is
    // 805306369.25. The products exceed 32 bits, so the arithmetic has to be wider than the
    // unsigned results.
    EXPECT_EQ(Cache::CalcChunkEnds(1, (3ull << 30) + 5), (std::vector<unsigned>{805306369, 1610612738, 2415919107u}));
    EXPECT_TRUE(Cache::CalcChunkEnds(12, 0).empty());

    Ky::KyaMeshPrimitive mesh;
    // An empty mesh still counts its position: three floats, 12 bytes.
    EXPECT_EQ(KyvModelDrawer::MeshDisplayCache::BytesPerCorner(mesh), 12u);
    mesh.SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    // The box brings normals along, another 12 bytes.
    EXPECT_EQ(KyvModelDrawer::MeshDisplayCache::BytesPerCorner(mesh), 24u);
    // Both arrays are empty, so it is their presence that counts: 4 bytes of colour and 8 of
    // texture coordinates raise 24 to 36.
    mesh.SetColorArray(std::make_shared<std::vector<ON_Color>>());
    mesh.SetTextureUVArray(std::make_shared<std::vector<ON_2dPoint>>());
    EXPECT_EQ(KyvModelDrawer::MeshDisplayCache::BytesPerCorner(mesh), 36u);
}

TEST(DisplayCacheChunks, RangesOfTheChunks)
{
    auto drawer = std::make_shared<KyvModelDrawer>();
    drawer->Initialize();
    Cache cache(drawer.get());
    // One byte an item and 2^31 + 1 items: two full gigabytes, hence three chunks. chunkEnds keeps
    // only the two inner cuts, and the last range closes with the total given by the caller.
    cache.SetChunks(1, (2ull << 30) + 1);
    ASSERT_EQ(cache.chunkHolders.size(), 3u);
    const unsigned total = (2u << 30) + 1;
    EXPECT_EQ(cache.ChunkRange(0, total), std::make_pair(0u, cache.chunkEnds[0]));
    EXPECT_EQ(cache.ChunkRange(1, total), std::make_pair(cache.chunkEnds[0], cache.chunkEnds[1]));
    EXPECT_EQ(cache.ChunkRange(2, total), std::make_pair(cache.chunkEnds[1], total));
    cache.SetChunks(1, 10);
    // The one chunk has a holder but no uploaded buffer, so there is nothing to draw and the
    // caller is told so.
    EXPECT_FALSE(cache.DrawRange(0, 10));
}

TEST(ScreeningOperator, ScreenedIndexes)
{
    // The kept count is passed in directly below, so the divisor 2 plays no part in these results.
    const KeepEvery op(2);
    std::vector<unsigned> out;
    op.GetScreenedIndexes(false, 10, 4, out);
    // Item i of the kept four is i * 10 / 4 rounded down: 0, 2.5, 5 and 7.5 become 0, 2, 5 and 7.
    EXPECT_EQ(out, (std::vector<unsigned>{0, 2, 5, 7}));
    out.clear();
    op.GetScreenedIndexes(true, 10, 4, out);
    // With true each kept item becomes its three corners, 3i to 3i + 2, so item 5 gives 15, 16 and
    // 17.
    EXPECT_EQ(out, (std::vector<unsigned>{0, 1, 2, 6, 7, 8, 15, 16, 17, 21, 22, 23}));
    // Room is reserved once for exactly 4 * 3 entries; growth by doubling would have overshot.
    EXPECT_EQ(out.capacity(), 12u);
    // Appends; a total of 0 adds nothing.
    op.GetScreenedIndexes(false, 0, 4, out);
    EXPECT_EQ(out.size(), 12u);
    op.GetScreenedIndexes(false, 3, 3, out);
    EXPECT_EQ(out, (std::vector<unsigned>{0, 1, 2, 6, 7, 8, 15, 16, 17, 21, 22, 23, 0, 1, 2}));
    std::vector<unsigned> half;
    op.GetScreenedIndexes(false, 1000, 500, half);
    ASSERT_EQ(half.size(), 500u);
    // The last item is 499 * 1000 / 500 = 998, so the even spread stops short of the final index
    // 999.
    EXPECT_EQ(half.back(), 998u);
}

// Gives each test a fresh drawer and a model whose body holds one box mesh. Nothing is drawn: the
// tests link caches, change the model and look at which caches the drawer still accepts.
class DisplayCacheValidity : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drawer->Initialize();
        auto body = m_model->Create<Ky::KymBody>();
        m_mesh = m_model->Create<Ky::KymMesh>();
        boost::intrusive_ptr<Ky::KyaMesh> primitive(new Ky::KyaMesh);
        primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
        m_mesh->SetPrimitive(primitive);
        body->AddShape(m_mesh);
        m_body = body;
    }
    // The drawer keeps the cache and the caller only borrows the pointer. A non-const lookup that
    // finds the cache outdated removes it, so the pointer must not be followed after that.
    KyvModelDrawer::DisplayCache* LinkMesh()
    {
        KyvModelDrawer::MeshDisplayCacheCreator creator(m_drawer.get(), m_mesh->GetPrimitive().get());
        return m_drawer->LinkDisplayCache(m_mesh.get(), &creator);
    }
    boost::intrusive_ptr<Ky::KymModel> m_model = Ky::KymModel::CreateModel();
    std::shared_ptr<KyvModelDrawer> m_drawer = std::make_shared<KyvModelDrawer>();
    boost::intrusive_ptr<Ky::KymBody> m_body;
    boost::intrusive_ptr<Ky::KymMesh> m_mesh;
};

TEST_F(DisplayCacheValidity, MeshCacheFollowsThePrimitiveOnly)
{
    auto* cache = LinkMesh();
    auto* mesh = dynamic_cast<KyvModelDrawer::MeshDisplayCache*>(cache);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->chunkHolders.size(), 1u);
    EXPECT_EQ(mesh->edgeIndexHolders.size(), 1u);
    EXPECT_EQ(mesh->normalLength, 0.0);
    // Colour and name belong to the shape and leave the primitive's change counter alone, so the
    // cache remains valid.
    m_mesh->SetColor(ON_Color(1, 2, 3));
    m_mesh->SetName(L"renamed");
    EXPECT_EQ(m_drawer->FindLinkedDisplayCache(m_mesh.get()), cache);
    // Asking for the modifiable primitive already counts as a change, though nothing is written
    // through it.
    m_mesh->GetModifiablePrimitive();
    // The const lookup has to come first: it refuses the outdated cache but leaves it stored,
    // while the non-const one also removes it, which would hide the difference in the counts.
    EXPECT_EQ(std::as_const(*m_drawer).FindLinkedDisplayCache(m_mesh.get()), nullptr);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    EXPECT_EQ(m_drawer->FindLinkedDisplayCache(m_mesh.get()), nullptr);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 0u);
}

TEST_F(DisplayCacheValidity, BaseCacheFollowsTheShapeAndTheConstLookupKeepsAnInvalidOne)
{
    auto face = m_model->Create<Ky::KymFace>();
    m_body->AddShape(face);
    auto* cache = m_drawer->LinkDisplayCache(face.get(), nullptr);
    ASSERT_NE(cache, nullptr);
    // typeid asks for the exact class; a dynamic_cast would also accept a derived cache. Without a
    // creator the plain base class is made.
    EXPECT_EQ(typeid(*cache), typeid(KyvModelDrawer::DisplayCache));
    EXPECT_EQ(m_drawer->FindLinkedDisplayCache(face.get()), cache);
    // A base cache watches the shape itself, so a colour is enough to outdate it, unlike the mesh
    // cache above.
    face->SetColor(ON_Color(9, 9, 9));
    const KyvModelDrawer& constDrawer = *m_drawer;
    EXPECT_EQ(constDrawer.FindLinkedDisplayCache(face.get()), nullptr);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 1u);
    EXPECT_EQ(m_drawer->FindLinkedDisplayCache(face.get()), nullptr);
    EXPECT_EQ(m_drawer->GetDisplayCacheCount(), 0u);
    EXPECT_EQ(constDrawer.FindLinkedDisplayCache(face.get()), nullptr);

    // The body check, when on, needs the body unchanged too.
    cache = m_drawer->LinkDisplayCache(face.get(), nullptr);
    cache->bodyCheck = true;
    EXPECT_NE(constDrawer.FindLinkedDisplayCache(face.get()), nullptr);
    // The face is untouched; only the body's counter moves, which matters because bodyCheck is on.
    m_body->SetName(L"moved");
    EXPECT_EQ(constDrawer.FindLinkedDisplayCache(face.get()), nullptr);
}

TEST_F(DisplayCacheValidity, PointSetCacheFollowsTheSegmentTable)
{
    auto points = m_model->Create<Ky::KymPointSet>();
    m_body->AddShape(points);
    KyvModelDrawer::PointSetDisplayCacheCreator creator(m_drawer.get());
    auto* cache =
        dynamic_cast<KyvModelDrawer::PointSetDisplayCache*>(m_drawer->LinkDisplayCache(points.get(), &creator));
    ASSERT_NE(cache, nullptr);
    // The colours are filled in by hand, since no frame runs here to compute them.
    cache->commonColor = ON_Color(1, 2, 3, 4);
    EXPECT_EQ(static_cast<unsigned int>(*m_drawer->GetCommonPointSetColor(points.get())),
              static_cast<unsigned int>(ON_Color(1, 2, 3, 4)));
    EXPECT_FALSE(m_drawer->GetIndividualPointSetColor(points.get()));
    cache->colors = {ON_Color(5, 5, 5)};
    // individualColors refers to the colors member rather than holding a copy. Once it is set, the
    // common colour is no longer reported, although commonColor still has its value.
    cache->individualColors = cache->colors;
    EXPECT_FALSE(m_drawer->GetCommonPointSetColor(points.get()));
    ASSERT_TRUE(m_drawer->GetIndividualPointSetColor(points.get()));
    // A copy refers to its own colours.
    KyvModelDrawer::PointSetDisplayCache copy(*cache);
    // A memberwise copy would keep referring to the source's colors and dangle once the source is
    // gone.
    EXPECT_EQ(&*copy.individualColors, &copy.colors);

    // Setting the very same table again still counts as a change, so the cache is outdated and its
    // colours are withheld.
    m_drawer->SetSegmentColorTable(m_drawer->GetSegmentColorTable());
    EXPECT_FALSE(m_drawer->GetIndividualPointSetColor(points.get()));
    EXPECT_EQ(m_drawer->FindLinkedDisplayCache(points.get()), nullptr);
}

TEST_F(DisplayCacheValidity, NormalLinesKeptForChangesBelowATenthOfAPercent)
{
    m_drawer->SetShowNormalVectors(true);
    auto* mesh = dynamic_cast<KyvModelDrawer::MeshDisplayCache*>(LinkMesh());
    ASSERT_NE(mesh, nullptr);
    // No view: the screen length is the model length.
    EXPECT_EQ(mesh->normalLength, 10.0);
    // A single empty holder serves as a marker: it survives if the lines are kept and vanishes if
    // the update drops them.
    mesh->normalLineHolders.resize(1);
    struct Case {
        double size;
        bool kept;
        double length;
    };
    // Each size is compared with the stored length, not with the size tried before. 10.009 is 0.09
    // % off and leaves 10.0 stored, so 9.991 is also 0.09 % off; measured against 10.009 it would
    // be 0.18 % and drop the lines. 10.011 is 0.11 % off, so it replaces the length and then
    // matches itself.
    const Case cases[] = {{10.009, true, 10.0},
                          {9.991, true, 10.0},
                          {10.011, false, 10.011},
                          {10.011, true, 10.011},
                          {20.0, false, 20.0}};
    for (const Case& c : cases) {
        m_drawer->SetPointSetNormalSize(c.size);
        mesh->UpdateNormalLength(m_drawer.get());
        EXPECT_EQ(mesh->normalLineHolders.size(), c.kept ? 1u : 0u) << c.size;
        EXPECT_EQ(mesh->normalLength, c.length) << c.size;
        mesh->normalLineHolders.resize(1);
    }
    // Off: the length goes to 0 once, then stays.
    m_drawer->SetShowNormalVectors(false);
    mesh->UpdateNormalLength(m_drawer.get());
    EXPECT_TRUE(mesh->normalLineHolders.empty());
    EXPECT_EQ(mesh->normalLength, 0.0);
    // The marker is put back to show that a second update with the length already 0 clears
    // nothing.
    mesh->normalLineHolders.resize(1);
    mesh->UpdateNormalLength(m_drawer.get());
    EXPECT_EQ(mesh->normalLineHolders.size(), 1u);
}

TEST_F(DisplayCacheValidity, ScreenedIndexesFollowTheOperatorCounter)
{
    auto* mesh = dynamic_cast<KyvModelDrawer::MeshDisplayCache*>(LinkMesh());
    m_drawer->SetScreeningOperator(std::make_shared<KeepEvery>(2));
    mesh->UpdateScreenedIndexes(m_drawer.get(), 0, 12);
    // Half of 12 is 6, and i * 12 / 6 gives the even items.
    EXPECT_EQ(mesh->screenedIndexes, (std::vector<unsigned>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(mesh->screeningGeneration, m_drawer->GetStatus()->GetScreeningOperatorCount());
    // A foreign entry marks the list: seven entries after the next update prove that the unchanged
    // operator counter prevented a rebuild.
    mesh->screenedIndexes.push_back(99);
    mesh->UpdateScreenedIndexes(m_drawer.get(), 0, 12);
    EXPECT_EQ(mesh->screenedIndexes.size(), 7u);
    // Everything kept: no list, a full draw follows.
    m_drawer->SetScreeningOperator(std::make_shared<KeepEvery>(1));
    mesh->UpdateScreenedIndexes(m_drawer.get(), 0, 12);
    EXPECT_TRUE(mesh->screenedIndexes.empty());
    // Without screening on, nothing is drawn screened.
    EXPECT_FALSE(mesh->DrawScreened(m_drawer.get(), 0, 12));
}

TEST(ShapeDowncast, ByRunTimeClass)
{
    auto model = Ky::KymModel::CreateModel();
    // Held as the base class, so the cast has to go by the object's own class and not by the
    // pointer's type.
    boost::intrusive_ptr<Ky::KymShape> mesh = model->Create<Ky::KymMesh>();
    boost::intrusive_ptr<Ky::KymShape> points = model->Create<Ky::KymPointSet>();
    EXPECT_EQ(Ky::ShapeDowncast<Ky::KymMesh>(mesh).get(), mesh.get());
    EXPECT_EQ(Ky::ShapeDowncast<Ky::KymPointSet>(mesh), nullptr);
    EXPECT_EQ(Ky::ShapeDowncast<Ky::KymPointSet>(points).get(), points.get());
    // A null pointer passes through as null instead of being asked for its class.
    EXPECT_EQ(Ky::ShapeDowncast<Ky::KymMesh>(boost::intrusive_ptr<Ky::KymShape>()), nullptr);
}

}  // namespace
