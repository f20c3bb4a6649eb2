#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kyfoundation/KyuRegex.h"

namespace {

using Ky::KyuRegex;

// The service is process-wide: every test starts from its initial state and leaves it so.
class KyuRegexTest : public ::testing::Test {
protected:
    KyuRegex& m_regex = KyuRegex::GetInstance();
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset()
    {
        m_regex.SetCacheMode(KyuRegex::NoCache);
        m_regex.SetWindowsMode(false);
    }
};

TEST_F(KyuRegexTest, WholeTextMustMatchInEveryCacheMode)
{
    for (auto mode : {KyuRegex::NoCache, KyuRegex::PatternCache, KyuRegex::PatternAndResultCache}) {
        m_regex.SetCacheMode(mode);
        for (int round = 0; round < 2; ++round) {
            EXPECT_FALSE(m_regex.IsMatch(L"ab", L"xaby")) << mode;
            EXPECT_TRUE(m_regex.IsMatch(L".*ab.*", L"xaby")) << mode;
            EXPECT_TRUE(m_regex.IsMatch(L"部品[0-9]+", L"部品12")) << mode;
        }
    }
}

TEST_F(KyuRegexTest, WindowsModeTurnsStarsIntoWildcardsOnly)
{
    m_regex.SetWindowsMode(true);
    EXPECT_TRUE(m_regex.IsMatch(L"*", L""));
    EXPECT_TRUE(m_regex.IsMatch(L"*.txt", L"readme.txt"));
    EXPECT_TRUE(m_regex.IsMatch(L"*.txt", L"readmetxt"));
    EXPECT_FALSE(m_regex.IsMatch(L"*.txt", L"readme.doc"));
    EXPECT_TRUE(m_regex.IsMatch(L"a?", L""));
    EXPECT_TRUE(m_regex.IsMatch(L"a?", L"a"));
    EXPECT_FALSE(m_regex.IsMatch(L"a?", L"aa"));
}

TEST_F(KyuRegexTest, CachesFollowTheModes)
{
    EXPECT_EQ(m_regex.CachedPatternCount(), -1);
    m_regex.SetCacheMode(KyuRegex::PatternAndResultCache);
    m_regex.IsMatch(L"a+", L"aaa");
    m_regex.IsMatch(L"a+", L"b");
    m_regex.IsMatch(L"b", L"b");
    EXPECT_EQ(m_regex.CachedPatternCount(), 2);
    EXPECT_EQ(m_regex.CachedResultPatternCount(), 2);

    // Patterns compiled in one Windows mode are forgotten in the other.
    m_regex.SetWindowsMode(true);
    EXPECT_EQ(m_regex.CachedPatternCount(), 0);
    EXPECT_EQ(m_regex.CachedResultPatternCount(), 0);
    EXPECT_TRUE(m_regex.IsMatch(L"a*", L"abc"));
    m_regex.SetWindowsMode(false);
    EXPECT_EQ(m_regex.CachedPatternCount(), 0);
    EXPECT_FALSE(m_regex.IsMatch(L"a*", L"abc"));
    EXPECT_EQ(m_regex.CachedPatternCount(), 1);

    m_regex.SetCacheMode(KyuRegex::PatternCache);
    EXPECT_EQ(m_regex.CachedPatternCount(), 1);
    EXPECT_EQ(m_regex.CachedResultPatternCount(), -1);
    m_regex.SetCacheMode(static_cast<KyuRegex::CacheMode>(7));
    EXPECT_EQ(m_regex.CachedPatternCount(), -1);
}

TEST_F(KyuRegexTest, InvalidPatternThrowsOnEveryCall)
{
    for (auto mode : {KyuRegex::NoCache, KyuRegex::PatternCache, KyuRegex::PatternAndResultCache}) {
        m_regex.SetCacheMode(mode);
        for (int round = 0; round < 2; ++round)
            EXPECT_THROW(m_regex.IsMatch(L"[abc", L"a"), boost::xpressive::regex_error) << mode;
        // Outside Windows mode a lone star is an invalid pattern, not a wildcard.
        EXPECT_THROW(m_regex.IsMatch(L"*", L"a"), boost::xpressive::regex_error);
    }
    EXPECT_EQ(m_regex.CachedPatternCount(), 0);
    // The empty result table made before compiling stays.
    EXPECT_EQ(m_regex.CachedResultPatternCount(), 2);
}

// Matches on several threads while the modes change under them.
TEST_F(KyuRegexTest, ModesChangeSafelyWhileOtherThreadsMatch)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const std::wstring text = L"part" + std::to_wstring((i + t) % 50);
                if (!m_regex.IsMatch(L"part[0-9]+", text) || m_regex.IsMatch(L"x" + std::to_wstring(i % 20), text))
                    ++wrong;
            }
        });
    for (int i = 0; i < 300; ++i) {
        m_regex.SetCacheMode(static_cast<KyuRegex::CacheMode>(i % 3));
        m_regex.SetWindowsMode(i % 2 == 0);
    }
    stop = true;
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
