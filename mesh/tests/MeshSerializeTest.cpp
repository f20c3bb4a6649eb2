#include "ArchiveFixture.h"
#include "KyaMeshPrimitive.h"

namespace {

using namespace KyMeshTest;
using Ky::KyaMesh;
using Ky::KyaMeshPrimitive;
using TriangleIndex = KyaMeshPrimitive::TriangleIndex;

// The body a mesh's Serialize writes, without MFC's object record around it.
class MeshBody : public KyaMesh {
public:
    using KyaMesh::Serialize;
};

template <class Mesh = KyaMesh>
boost::intrusive_ptr<Mesh> Triangle()
{
    boost::intrusive_ptr<Mesh> mesh(new Mesh);
    mesh->SetVertexArray(std::make_shared<KyaMeshPrimitive::VertexArray>(
        KyaMeshPrimitive::VertexArray{ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0)}));
    mesh->SetVertexIndexArray(
        std::make_shared<KyaMeshPrimitive::TriangleArray>(KyaMeshPrimitive::TriangleArray{TriangleIndex{{0, 1, 2}}}));
    return mesh;
}

using MeshSerializeTest = ArchiveTest;

TEST_F(MeshSerializeTest, FirstMeshTakes143BytesAndASharingOneTakes31)
{
    auto first = Triangle<MeshBody>();
    boost::intrusive_ptr<MeshBody> second(new MeshBody);
    first->ShallowCopy(second);
    const Bytes bytes = Store([&](Ky::KymArchive& ar) {
        first->Serialize(ar);
        second->Serialize(ar);
    });
    ASSERT_EQ(bytes.size(), 143u + 31u);

    Bytes expected;
    PutDouble(expected, 0.0);
    Put(expected, 1, 1);
    Put(expected, 1);
    Put(expected, 3);
    for (double d : {0., 0., 0., 1., 0., 0., 0., 1., 0.}) PutDouble(expected, d);
    Put(expected, 0, 1);
    Put(expected, 0, 1);
    Put(expected, 1, 1);
    Put(expected, 2);
    Put(expected, 1);
    for (int i : {0, 1, 2}) Put(expected, i);
    for (int i = 0; i < 3; ++i) Put(expected, 0, 1);
    // The second mesh refers to the arrays by number only.
    PutDouble(expected, 0.0);
    Put(expected, 1, 1);
    Put(expected, 1);
    Put(expected, 0, 1);
    Put(expected, 0, 1);
    Put(expected, 1, 1);
    Put(expected, 2);
    for (int i = 0; i < 3; ++i) Put(expected, 0, 1);
    EXPECT_EQ(bytes, expected);
}

TEST_F(MeshSerializeTest, SharedArraysComeBackSharedAndTextureCoordinatesAreDropped)
{
    auto first = Triangle();
    first->SetTextureUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(3, ON_2dPoint(0.5, 0.5)));
    first->SetUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(1, ON_2dPoint(2, 3)));
    first->SetNormalIndexArray(
        std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<TriangleIndex>{TriangleIndex{{0, 0, 0}}}));
    first->SetColorIndexArray(std::make_shared<KyaMeshPrimitive::IndexArray>(std::vector<size_t>{}));
    first->SetColorArray(std::make_shared<KyaMeshPrimitive::ColorArray>(1, ON_Color(10, 20, 30)));
    boost::intrusive_ptr<KyaMesh> second(new KyaMesh);
    first->ShallowCopy(second);
    Store([&](Ky::KymArchive& ar) {
        ar.WriteObject(first.get());
        ar.WriteObject(second.get());
    });

    CFile file(Path().wstring().c_str(), CFile::modeRead);
    Ky::KymArchive ar(&file, CArchive::load);
    KyaMesh* a = nullptr;
    KyaMesh* b = nullptr;
    ar >> a >> b;
    boost::intrusive_ptr<KyaMesh> holdA(a), holdB(b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetVertexArray(), b->GetVertexArray());
    EXPECT_EQ(a->GetVertexIndexArray(), b->GetVertexIndexArray());
    a->GetModifiableVertexArray()->at(0).x = 7;
    EXPECT_EQ(b->GetVertexArray()->at(0).x, 7);
    EXPECT_TRUE(a->IsNormalPerVertex());
    EXPECT_FALSE(a->IsColorPerVertex());
    EXPECT_TRUE(boost::get<std::vector<size_t>>(*a->GetColorIndexArray()).empty());
    EXPECT_EQ(a->GetColorArray()->at(0), ON_Color(10, 20, 30));
    ASSERT_TRUE(a->GetUVArray());
    EXPECT_EQ(a->GetUVArray()->at(0), ON_2dPoint(2, 3));
    EXPECT_FALSE(a->GetTextureUVArray());
    EXPECT_FALSE(a->GetTextureUVIndexArray());
}

TEST_F(MeshSerializeTest, OldSchemasHaveNoSurfaceParameters)
{
    // Member 8 is read for every schema except 0, 1, 10 and 11.
    const struct {
        UINT schema;
        bool hasUV;
    } cases[] = {{0x8000000B, false}, {0x8000000A, false}, {0x80000001, false}, {0x8000000C, true}, {0x80000010, true}};
    for (const auto& c : cases) {
        auto mesh = Triangle();
        mesh->SetUVArray(std::make_shared<KyaMeshPrimitive::PointArray2d>(1, ON_2dPoint(1, 2)));
        Bytes bytes = Store([&](Ky::KymArchive& ar) { ar.WriteObject(mesh.get()); });
        // The class record is 0xFFFF, WORD schema, WORD name length, name: patch the schema.
        ASSERT_EQ(bytes[0], 0xFF);
        bytes[2] = static_cast<std::uint8_t>(c.schema & 0xFF);
        bytes[3] = static_cast<std::uint8_t>((c.schema >> 8) & 0xFF);
        boost::intrusive_ptr<KyaMesh> loaded;
        Load(bytes, [&](Ky::KymArchive& ar) {
            KyaMesh* m = nullptr;
            ar >> m;
            loaded.reset(m);
        });
        ASSERT_TRUE(loaded) << std::hex << c.schema;
        EXPECT_EQ(static_cast<bool>(loaded->GetUVArray()), c.hasUV) << std::hex << c.schema;
        EXPECT_EQ(loaded->GetVertexArray()->size(), 3u);
    }
}

TEST_F(MeshSerializeTest, HugeCountsFailAtTheEndOfTheFileWithoutAllocating)
{
    Bytes bytes;
    PutDouble(bytes, 0.0);
    Put(bytes, 1, 1);
    Put(bytes, 1);
    Put(bytes, 0x0FFFFFFFFFFFFFFFull);  // a count no file of this size can hold
    PutDouble(bytes, 1.0);
    EXPECT_TRUE(ThrowsArchiveException([&] {
        Load(bytes, [&](Ky::KymArchive& ar) {
            MeshBody mesh;
            mesh.Serialize(ar);
        });
    }));
}

TEST_F(MeshSerializeTest, ANumberReusedForAnotherKindOfDatumIsRefused)
{
    Bytes bytes;
    PutDouble(bytes, 0.0);
    Put(bytes, 1, 1);
    Put(bytes, 1);
    Put(bytes, 0);  // vertex array number 1, empty
    Put(bytes, 1, 1);
    Put(bytes, 1);  // normals: number 1 again, which is a vertex array
    EXPECT_TRUE(ThrowsArchiveException([&] {
        Load(bytes, [&](Ky::KymArchive& ar) {
            MeshBody mesh;
            mesh.Serialize(ar);
        });
    }));
}

}  // namespace
