// Damaged documents the fuzz target found (data/fuzz/document), read as the program opens a document: each is read
// or refused, and what was read goes away cleanly (once, and nothing leaks), whatever links the file got wrong:
// objects that take and drop references to an object still being read, objects only a plain pointer refers to,
// point counts beyond the file.
#include <filesystem>

#include "../fuzz/ReadDocument.h"
#include "ModelFixture.h"
#include "kytest/TestData.h"

using namespace Ky;

namespace {

TEST(DamagedDocument, BadLinksAndUnfinishedObjectsAreReleasedCleanly)
{
    const auto folder = KyTest::SourceDir() / "core/model/tests/data/fuzz/document";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        KyFuzz::ReadAndRelease(entry.path());
    }
    EXPECT_GE(files, 21);
}

}  // namespace
