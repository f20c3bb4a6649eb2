// The temporary names written beside their targets: within the name limit whatever the target's length, and
// removed by a later run once their writer has gone, never while it runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kyfoundation/TemporaryName.h"
#include "kyfoundation/TemporaryPath.h"
#include "kytest/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A pid that no process has: a child that has ended and been waited for.
long EndedPid()
{
    // The child leaves by _exit, so it runs no exit handlers and flushes no buffers inherited from
    // the parent. Without waitpid it would stay a zombie and its pid would still be taken. The pid
    // is free only until the system hands it out again, so it should be used soon.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// The lead byte gives a length of 1 to 4, and the bytes after it must have the form 10xxxxxx. A
// name cut inside a character fails: E9 83 at the end needs 3 bytes and has 2.
bool IsWholeUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

TEST(TemporaryPath, NamesFitTheLimitWhateverTheTargetsLength)
{
    const fs::path folder = "/some/folder";
    // The second unit is one character of three bytes, so shortening by bytes alone could split
    // it.
    for (const std::string& unit : {std::string("M"), std::string("\xE9\x83\xA8")}) {
        for (std::size_t length = 1; length <= Ky::kMaxFileNameBytes; ++length) {
            std::string name;
            while (name.size() + unit.size() <= length) name += unit;
            SCOPED_TRACE(name.size());
            // The cut to length bytes can fall only in the ASCII ".3dm", since name is no longer
            // than length; the target itself is thus whole UTF-8. At the full length the extension
            // is gone altogether.
            const fs::path temporary = Ky::TemporaryPathBeside(folder / (name + ".3dm").substr(0, length));
            const std::string written = temporary.filename().string();
            EXPECT_EQ(temporary.parent_path(), folder);
            EXPECT_LE(written.size(), Ky::kMaxFileNameBytes);
            EXPECT_TRUE(IsWholeUtf8(written));
            // The pid must be readable even where the target's part of the name had to be
            // shortened.
            EXPECT_EQ(Ky::TemporaryFileWriter(written), static_cast<long>(getpid()));
            EXPECT_NE(Ky::TemporaryPathBeside(folder / name), Ky::TemporaryPathBeside(folder / name));
        }
    }
    EXPECT_EQ(Ky::TemporaryFileWriter("Cup.3dm"), 0);
    EXPECT_EQ(Ky::TemporaryFileWriter("Cup.3dm.~1784123456789"), 0);  // no writer in it
    // Refused for its capital F; the lower-case form below gives 12.
    EXPECT_EQ(Ky::TemporaryFileWriter("Cup.3dm.~12-0123456789abcdeF"), 0);
    EXPECT_EQ(Ky::TemporaryFileWriter("Cup.3dm.~x12-0123456789abcdef"), 0);
    EXPECT_EQ(Ky::TemporaryFileWriter("Cup.3dm.~12-0123456789abcdef"), 12);
}

TEST(TemporaryPath, LeftoversOfWritersThatEndedAreRemoved)
{
    KyTest::TempDir dir;
    const std::string gone = std::to_string(EndedPid()), self = std::to_string(getpid());
    const auto put = [&](const std::string& name) { std::ofstream(dir / name) << "x"; };
    const std::string left = "Cup.3dm.~" + gone + "-0123456789abcdef";
    const std::string written = "Cup.3dm.~" + self + "-0123456789abcdef";
    // Carries two suffixes, the ended writer's and then this process's. The last one decides, so
    // the file is kept although its first writer is gone.
    const std::string writing = left + ".~" + self + "-fedcba9876543210";
    put(left);
    put(written);
    put(writing);
    put("Cup.3dm");
    put("Cup.3dm.~1784123456789");
    put("Cup.3dm.~1-0123456789abcdef");  // init runs
    // The folder and the link both name the ended writer, yet must stay.
    fs::create_directory(dir / ("Sub.~" + gone + "-0123456789abcdef"));
    fs::create_symlink(dir / "Cup.3dm", dir / ("Link.~" + gone + "-0123456789abcdef"));
    Ky::RemoveLeftoverTemporaries(dir.Path());
    EXPECT_FALSE(fs::exists(dir / left));
    // symlink_status looks at the link itself, so its check does not depend on the target.
    for (const std::string& kept : {written, writing, std::string("Cup.3dm"), std::string("Cup.3dm.~1784123456789"),
                                    std::string("Cup.3dm.~1-0123456789abcdef"), "Sub.~" + gone + "-0123456789abcdef",
                                    "Link.~" + gone + "-0123456789abcdef"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / kept))) << kept;
    // A folder that cannot be listed is no failure.
    Ky::RemoveLeftoverTemporaries(dir / "missing");
}
