#pragma once
// Japanese sample text and a fixture that makes CP932 the ANSI code page.
#include <gtest/gtest.h>

#include "windows.h"

namespace FoundationTest {

// 日本語～\ : in CP932 "～" is 81 60 and the backslash stays 5C.
inline const wchar_t kJapanese[] = L"\u65e5\u672c\u8a9e\uff5e\\";
inline const char kJapaneseCp932[] = "\x93\xfa\x96\x7b\x8c\xea\x81\x60\x5c";
inline const char kJapaneseUtf8[] = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xef\xbd\x9e\\";

class AnsiCp932 : public ::testing::Test {
protected:
    void SetUp() override { KySetAnsiCodePage(932); }
    void TearDown() override { KySetAnsiCodePage(0); }
};

}  // namespace FoundationTest
