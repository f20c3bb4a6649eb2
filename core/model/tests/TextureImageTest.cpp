// Texture images: loading a file texture, saving a memory texture, copying both, and what the
// stored form leaves out.
#include <kymodel/KymMesh.h>
#include <kymodel/KymTexture.h>
#include <kyrender/WindowsHelpers.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ModelFixture.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

std::shared_ptr<CImage> MakeImage(int width, int height)
{
    auto image = std::make_shared<CImage>();
    EXPECT_TRUE(image->Create(width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixelRGB(x, y, BYTE(40 * x), BYTE(60 * y), 200);
    return image;
}

class TextureImage : public KyTest::TempDirTest {
protected:
    std::wstring PathOf(const char* name) const { return (m_tmp / name).wstring(); }

    intrusive_ptr<KymFileTexture> FileTexture(const std::wstring& path)
    {
        auto texture = m_model->Create<KymFileTexture>();
        texture->SetTextureFilePath(path);
        return texture;
    }

    intrusive_ptr<KymModel> m_model = KymModel::CreateModel();
};

}  // namespace

TEST_F(TextureImage, FileTextureLoadsItsFileAnewEachTime)
{
    const std::wstring path = PathOf("wood.png");
    ASSERT_TRUE(SUCCEEDED(MakeImage(3, 2)->Save(path.c_str())));
    auto texture = FileTexture(path);
    auto first = texture->Load();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 3);
    EXPECT_EQ(first->GetHeight(), 2);
    EXPECT_EQ(first->GetPixel(2, 1), RGB(80, 60, 200));
    auto second = texture->Load();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
}

TEST_F(TextureImage, FilesThatCannotBeReadGiveNoImage)
{
    const std::wstring garbage = PathOf("broken.png");
    std::ofstream(std::filesystem::path(garbage)) << "not an image";
    const std::wstring tga = PathOf("rock.TGA");
    std::ofstream(std::filesystem::path(tga)) << "tga bytes";
    for (const std::wstring& path : {garbage, PathOf("missing.png"), tga, PathOf("noextension")})
        EXPECT_FALSE(FileTexture(path)->Load()) << std::filesystem::path(path);
    // A file named .tga goes to the TGA reader, which refuses a PNG.
    const std::wstring pngNamedTga = PathOf("real.tga");
    ASSERT_TRUE(SUCCEEDED(MakeImage(1, 1)->Save(pngNamedTga.c_str(), ImageFormatPNG)));
    EXPECT_FALSE(FileTexture(pngNamedTga)->Load());
}

TEST_F(TextureImage, FileTextureReadsTgaFilesWhateverTheExtensionsCase)
{
    const auto image = MakeImage(3, 2);
    for (const char* name : {"stone.tga", "stone2.TGA"}) {
        const std::wstring path = PathOf(name);
        ASSERT_TRUE(SaveTGA(path, *image));
        const auto loaded = FileTexture(path)->Load();
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->GetWidth(), 3);
        EXPECT_EQ(loaded->GetHeight(), 2);
        EXPECT_EQ(loaded->GetBPP(), 24);
        EXPECT_EQ(loaded->GetPixel(2, 1), RGB(80, 60, 200));
        EXPECT_EQ(loaded->GetPixel(0, 0), RGB(0, 0, 200));
    }
}

TEST_F(TextureImage, FileTextureCopiesItsFileReplacingTheTarget)
{
    const std::wstring path = PathOf("a.bmp");
    ASSERT_TRUE(SUCCEEDED(MakeImage(2, 2)->Save(path.c_str())));
    const std::wstring target = PathOf("copy.bmp");
    std::ofstream(std::filesystem::path(target)) << "old";
    auto texture = FileTexture(path);
    ASSERT_TRUE(texture->CopyTextureFile(target));
    EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(path));
    EXPECT_FALSE(texture->CopyTextureFile(PathOf("no/such/folder/copy.bmp")));
    EXPECT_FALSE(FileTexture(PathOf("missing.bmp"))->CopyTextureFile(PathOf("other.bmp")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.bmp")));
}

TEST_F(TextureImage, MemoryTextureSavesByExtensionAndTakesOneImage)
{
    auto texture = m_model->Create<KymMemTexture>();
    EXPECT_FALSE(texture->Load());
    const std::wstring nothing = PathOf("nothing.png");
    EXPECT_FALSE(texture->CopyTextureFile(nothing));
    EXPECT_FALSE(std::filesystem::exists(nothing));

    std::shared_ptr<const CImage> image = MakeImage(4, 3);
    texture->SetImage(image);
    EXPECT_EQ(texture->Load(), image);
    EXPECT_THROW(texture->SetImage(MakeImage(1, 1)), std::runtime_error);
    EXPECT_EQ(texture->Load(), image);

    const std::wstring png = PathOf("saved.png");
    ASSERT_TRUE(texture->CopyTextureFile(png));
    CImage back;
    ASSERT_TRUE(SUCCEEDED(back.Load(png.c_str())));
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(back.GetPixel(3, 2), RGB(120, 120, 200));
    std::ifstream file(std::filesystem::path(png), std::ios::binary);
    char magic[4] = {};
    file.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(texture->CopyTextureFile(PathOf("missing/folder/saved.png")));
}

TEST_F(TextureImage, CopiesShareTheImageAndRefuseToReplaceOne)
{
    auto texture = m_model->Create<KymMemTexture>();
    texture->SetImage(MakeImage(2, 2));
    auto copy = boost::static_pointer_cast<KymMemTexture>(texture->Duplicate(m_model));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Load(), texture->Load());
    EXPECT_EQ(copy->GetTextureUrl(), texture->GetTextureUrl());

    KyuDuplicateMap map;
    EXPECT_THROW(texture->DeepCopy(copy, map), std::runtime_error);
    auto file = FileTexture(PathOf("x.png"));
    auto other = FileTexture(PathOf("y.png"));
    EXPECT_THROW(file->DeepCopy(other, map), std::runtime_error);
    EXPECT_EQ(other->GetTextureFilePath(), PathOf("y.png"));
}

TEST_F(TextureImage, TheStoredFormKeepsNoTextureOfAShapeAndNoPathOrImage)
{
    auto mesh = MakeBoxMesh(*m_model, ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
    auto file = FileTexture(PathOf("wood.png"));
    file->SetTextureWrapType(0x812F);
    mesh->SetTexture(file);
    mesh->SetMaterial(m_model->Create<KymMaterial>());
    StoreObject(PathOf("mesh.bin"), *mesh);
    auto loadedMesh = LoadObject<KymMesh>(PathOf("mesh.bin"));
    ASSERT_TRUE(loadedMesh);
    EXPECT_TRUE(loadedMesh->GetMaterial());
    EXPECT_FALSE(loadedMesh->GetTexture());

    StoreObject(PathOf("file.bin"), *file);
    auto loadedFile = LoadObject<KymFileTexture>(PathOf("file.bin"));
    ASSERT_TRUE(loadedFile);
    EXPECT_TRUE(loadedFile->GetTextureFilePath().empty());
    EXPECT_EQ(loadedFile->GetTextureWrapType(), 0x2901);

    auto memory = m_model->Create<KymMemTexture>();
    memory->SetImage(MakeImage(1, 1));
    StoreObject(PathOf("memory.bin"), *memory);
    auto loadedMemory = LoadObject<KymMemTexture>(PathOf("memory.bin"));
    ASSERT_TRUE(loadedMemory);
    EXPECT_FALSE(loadedMemory->Load());
    EXPECT_NE(loadedMemory->GetTextureUrl(), memory->GetTextureUrl());
}
