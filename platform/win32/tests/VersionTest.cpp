#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kytest/TempDir.h"
#include "windows.h"

namespace {

std::wstring QueryString(const std::vector<BYTE>& block, const std::wstring& path)
{
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return L"<none>";
    EXPECT_EQ(length, std::wcslen(static_cast<const wchar_t*>(value)) + 1);
    return static_cast<const wchar_t*>(value);
}

std::vector<BYTE> VersionBlock(const std::string& path)
{
    const std::wstring file = kywin32::FromUtf8(path);
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (!size) return {};
    std::vector<BYTE> block(size);
    EXPECT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
    return block;
}

}  // namespace

TEST(Version, BlockWrittenAtBuildTimeIsReadByPath)
{
    const std::vector<BYTE> block = VersionBlock(KY_TEST_MODULE_PATH);
    ASSERT_FALSE(block.empty());
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 8u);
    const auto* pairs = static_cast<const WORD*>(value);
    EXPECT_EQ(pairs[0], 0x0411);
    EXPECT_EQ(pairs[1], 0x04b0);
    EXPECT_EQ(pairs[2], 0x0409);
    EXPECT_EQ(pairs[3], 0x04b0);

    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\041104b0\\FileDescription"), L"テスト モジュール");
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904B0\\FileDescription"), L"Test module");
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\ProductVersion"), L"2.3.4.0");
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\041104b0\\LegalCopyright").empty(), false);
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040704b0\\ProductVersion"), L"<none>");
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\NoSuchField"), L"<none>");
}

TEST(Version, TheSendToolCarriesTheProductsBlock)
{
    const std::vector<BYTE> block = VersionBlock(KY_MEROVANT_SEND);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\041104b0\\ProductName"), L"Merovant");
    EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\OriginalFilename"), L"merovant-send");
}

TEST(Version, FilesWithoutABlockAndBadFiles)
{
    KyTest::TempDir dir;
    std::ofstream(dir / "garbage", std::ios::binary) << "\x7f"
                                                        "ELF\x02 not really an ELF file";
    struct Case {
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {(dir / "missing").string(), ERROR_FILE_NOT_FOUND},
        {(dir / "garbage").string(), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"/proc/self/exe", ERROR_RESOURCE_TYPE_NOT_FOUND},  // the test program has none
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(kywin32::FromUtf8(c.path).c_str(), nullptr), 0u) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    std::vector<BYTE> block = VersionBlock(KY_TEST_MODULE_PATH);
    ASSERT_FALSE(block.empty());
    BYTE small[16];
    EXPECT_FALSE(GetFileVersionInfoW(kywin32::FromUtf8(KY_TEST_MODULE_PATH).c_str(), 0, sizeof(small), small));
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(small, L"\\", &value, &length));
}
