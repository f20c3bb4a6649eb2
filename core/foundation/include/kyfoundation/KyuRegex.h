#pragma once
// Whole-text regular-expression matches for many threads, with optional caches of compiled patterns and of
// results, and a Windows mode in which '*' is the file-name wildcard.
#include <memory>
#include <string>

#include <boost/thread/shared_mutex.hpp>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include "kyfoundation/KyuRWLockLookupTable.h"

namespace Ky {

class KyuRegex {
public:
    enum CacheMode { NoCache = 0, PatternCache = 1, PatternAndResultCache = 2 };

    static KyuRegex& GetInstance();

    // True when the whole text matches. An invalid pattern throws boost::xpressive::regex_error.
    bool IsMatch(const std::wstring& pattern, const std::wstring& text);
    // 1 keeps a pattern cache, 2 a result cache too; any other mode drops both. Existing caches keep their contents.
    void SetCacheMode(CacheMode mode);
    // A change of mode empties the caches that exist.
    void SetWindowsMode(bool on);

    KyuRegex(const KyuRegex&) = delete;
    KyuRegex& operator=(const KyuRegex&) = delete;

    // Sizes of the caches, -1 for an absent one (for tests and diagnostics).
    long CachedPatternCount() const;
    long CachedResultPatternCount() const;

private:
    using PatternTable = KyuRWLockLookupTable<std::wstring, std::shared_ptr<boost::xpressive::wsregex>>;
    using ResultTable = KyuRWLockLookupTable<std::wstring, bool>;
    using ResultCache = KyuRWLockLookupTable<std::wstring, std::shared_ptr<ResultTable>>;

    // What one match works with: copied under the service's locks, used without them.
    struct State {
        bool windowsMode = false;
        std::shared_ptr<PatternTable> patterns;
        std::shared_ptr<ResultCache> results;
    };

    KyuRegex() = default;
    ~KyuRegex() = default;

    State Snapshot() const;
    bool IsMatchImple(const State& state, const std::wstring& pattern, const std::wstring& text) const;
    boost::xpressive::wsregex Compile(const std::wstring& pattern, bool windowsMode) const;

    bool m_bWindowsMode = false;
    std::shared_ptr<PatternTable> m_pPatternCache;
    std::shared_ptr<ResultCache> m_pResultCache;
    // Taken shared by matches while they copy the caches, exclusively by the setters (always in this order).
    mutable boost::shared_mutex m_patternCacheMutex;
    mutable boost::shared_mutex m_resultCacheMutex;
};

}  // namespace Ky
