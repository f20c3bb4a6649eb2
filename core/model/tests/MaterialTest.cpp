// Materials with their process-wide defaults, and the texture classes.
#include <kymodel/KymMaterial.h>
#include <kymodel/KymTexture.h>

#include <KymArchive.h>

#include "ModelFixture.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;

TEST(Material, NewMaterialHoldsTheDefaults)
{
    auto model = KymModel::CreateModel();
    auto material = model->Create<KymMaterial>();
    ASSERT_TRUE(material->GetPrimitive(0));
    EXPECT_FALSE(material->GetPrimitive(1));
    EXPECT_EQ(material->GetChangedCount(), 2);
    EXPECT_EQ(material->GetPrimitive(0)->Diffuse(), ON_Color(118, 94, 22));
    EXPECT_NEAR(material->GetPrimitive(0)->Shine(), 80.64, 1e-4);
    EXPECT_EQ(material->GetPrimitive(0)->Specular(), ON_Color(128, 128, 128));

    KymMaterial::EnableDefaultBackFaceMaterial(true);
    auto both = model->Create<KymMaterial>();
    KymMaterial::EnableDefaultBackFaceMaterial(false);
    ASSERT_TRUE(both->GetPrimitive(1));
    EXPECT_EQ(both->GetPrimitive(1)->Diffuse(), ON_Color(0, 0, 127));
    EXPECT_EQ(both->GetChangedCount(), 3);
}

TEST(Material, SetDefaultChangesASharedMaterialInPlace)
{
    auto model = KymModel::CreateModel();
    auto material = model->Create<KymMaterial>();
    auto shared = material->GetModifiablePrimitive(0);
    shared->SetDiffuse(ON_Color(1, 2, 3));
    material->SetDefault(0);
    EXPECT_EQ(shared->Diffuse(), ON_Color(118, 94, 22));
    EXPECT_EQ(material->GetPrimitive(0), shared);
}

TEST(Material, DuplicatesCopyBothSidesOncePerMap)
{
    auto model = KymModel::CreateModel();
    KymMaterial::EnableDefaultBackFaceMaterial(true);
    auto a = model->Create<KymMaterial>();
    KymMaterial::EnableDefaultBackFaceMaterial(false);
    a->GetModifiablePrimitive(0)->SetDiffuse(ON_Color(9, 9, 9));
    KyuDuplicateMap map;
    auto ca = boost::static_pointer_cast<KymMaterial>(a->Duplicate(map, model));
    auto again = boost::static_pointer_cast<KymMaterial>(a->Duplicate(map, model));
    EXPECT_EQ(ca, again);
    EXPECT_NE(ca->GetPrimitive(0), a->GetPrimitive(0));
    EXPECT_EQ(*ca->GetPrimitive(0), *a->GetPrimitive(0));
    ASSERT_TRUE(ca->GetPrimitive(1));
    EXPECT_NE(ca->GetPrimitive(1), a->GetPrimitive(1));
    EXPECT_EQ(ca->GetPrimitive(1)->Diffuse(), ON_Color(0, 0, 127));
}

TEST(Texture, InfoCacheErasesByMovingTheLast)
{
    auto model = KymModel::CreateModel();
    auto texture = model->Create<KymFileTexture>();
    int k1, k2, k3;
    texture->SetTextureInfo(&k1, {1, 10, 10});
    texture->SetTextureInfo(&k2, {2, 20, 20});
    texture->SetTextureInfo(&k3, {3, 30, 30});
    texture->SetTextureInfo(&k2, {22, 20, 20});
    EXPECT_EQ(texture->GetTextureInfo(&k2)->m_nTextureName, 22u);
    const auto count = texture->GetChangedCount();
    EXPECT_TRUE(texture->EraseTextureInfo(&k1));
    EXPECT_FALSE(texture->EraseTextureInfo(&k1));
    EXPECT_EQ(texture->GetTextureInfo(&k1), nullptr);
    EXPECT_EQ(texture->GetTextureInfo(&k3)->m_nWidth, 30);
    EXPECT_EQ(texture->GetChangedCount(), count);
}

TEST(Texture, FilePathIsSetOnceAndNamesTheUrl)
{
    auto model = KymModel::CreateModel();
    auto texture = model->Create<KymFileTexture>();
    EXPECT_EQ(texture->GetTextureWrapType(), 10497);
    texture->SetTextureFilePath(L"C:\\img\\a.png");
    EXPECT_EQ(texture->GetTextureUrl(), L"file://C:\\img\\a.png");
    EXPECT_THROW(texture->SetTextureFilePath(L"C:\\img\\a.png"), std::runtime_error);
    EXPECT_EQ(texture->GetTextureFilePath(), L"C:\\img\\a.png");
    texture->SetTextureWrapType(0x812F);
    auto copy = boost::static_pointer_cast<KymFileTexture>(texture->Duplicate(model));
    EXPECT_EQ(copy->GetTextureFilePath(), texture->GetTextureFilePath());
    EXPECT_EQ(copy->GetTextureWrapType(), 0x812F);
}

TEST(Texture, MemoryTextureIsNamedByItsIdentifierAndCopiesKeepTheName)
{
    auto model = KymModel::CreateModel();
    auto texture = model->Create<KymMemTexture>();
    EXPECT_EQ(texture->GetChangedCount(), 2);
    EXPECT_EQ(texture->GetTextureUrl().size(), 36u);
    auto copy = boost::static_pointer_cast<KymMemTexture>(texture->Duplicate(model));
    EXPECT_EQ(copy->GetTextureUrl(), texture->GetTextureUrl());
}

TEST(Material, AnEmptyBackSideComesBackEmptyAndADefinedOneStays)
{
    KyTest::TempDir tmp;
    auto model = KymModel::CreateModel();
    auto oneSided = model->Create<KymMaterial>();
    auto twoSided = model->Create<KymMaterial>();
    twoSided->SetDefault(1);
    const std::wstring path = (tmp / "materials.bin").wstring();
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        KymArchive ar(&file, CArchive::store);
        ar.WriteObject(oneSided.get());
        ar.WriteObject(twoSided.get());
        ar.Close();
    }
    CFile file(path.c_str(), CFile::modeRead);
    KymArchive ar(&file, CArchive::load);
    KymMaterial* first = nullptr;
    KymMaterial* second = nullptr;
    ar >> first >> second;
    // The archive read the materials' model with them; it must outlive them.
    const boost::intrusive_ptr<KymModel> storedModel(first ? first->GetModel() : nullptr);
    const boost::intrusive_ptr<KymMaterial> a(first), b(second);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->GetPrimitive(0));
    EXPECT_FALSE(a->GetPrimitive(1));
    ASSERT_TRUE(b->GetPrimitive(1));
    EXPECT_EQ(b->GetPrimitive(1)->Diffuse(), ON_Color(0, 0, 127));
}
