#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "kyfoundation/KyuDeveloperMessageBox.h"
#include "kyfoundation/KyuHook.h"

namespace {

int Twice(int value)
{
    return 2 * value;
}
int Negated(int value)
{
    return -value;
}
std::string Appended(std::string& text, std::unique_ptr<int> n)
{
    text += std::to_string(*n);
    return text;
}

TEST(KyuHook, CallsWhatIsInstalledLast)
{
    static constinit Ky::KyuHook<int(int)> hook("the doubling hook");
    EXPECT_FALSE(hook.IsInstalled());
    try {
        hook(1);
        FAIL() << "a call before the installation throws";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "the doubling hook is not installed");
    }
    struct Case {
        int (*installed)(int);
        int argument;
        int expected;
    };
    for (const Case& c : {Case{&Twice, 21, 42}, Case{&Negated, 5, -5}, Case{&Twice, -3, -6}}) {
        hook.Install(c.installed);
        EXPECT_TRUE(hook.IsInstalled());
        EXPECT_EQ(hook(c.argument), c.expected);
    }
    hook.Install(nullptr);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_THROW(hook(1), std::logic_error);
}

TEST(KyuHook, PassesReferencesAndMoveOnlyArguments)
{
    static constinit Ky::KyuHook<std::string(std::string&, std::unique_ptr<int>)> hook("the appending hook");
    hook.Install(&Appended);
    std::string text = "n=";
    EXPECT_EQ(hook(text, std::make_unique<int>(7)), "n=7");
    EXPECT_EQ(text, "n=7") << "the reference reaches the installed function";
}

// The 3D views install the drawing probe when the library loads; without it a message would open a modal box in
// the middle of a frame.
TEST(KyuHook, TheDeveloperMessageBoxAsksTheViews)
{
    EXPECT_TRUE(Ky::KyuDeveloperMessageBox::ViewDrawingHook().IsInstalled());
}

}  // namespace
