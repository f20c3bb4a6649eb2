#include "kyfoundation/KyuRegex.h"

#include <mutex>

namespace Ky {

namespace {

using ExclusiveLock = std::unique_lock<boost::shared_mutex>;
using SharedLock = boost::shared_lock<boost::shared_mutex>;

}  // namespace

KyuRegex& KyuRegex::GetInstance()
{
    static KyuRegex instance;
    return instance;
}

KyuRegex::State KyuRegex::Snapshot() const
{
    SharedLock patterns(m_patternCacheMutex);
    SharedLock results(m_resultCacheMutex);
    return State{m_bWindowsMode, m_pPatternCache, m_pResultCache};
}

bool KyuRegex::IsMatch(const std::wstring& pattern, const std::wstring& text)
{
    const State state = Snapshot();
    if (state.windowsMode && pattern == L"*") return true;
    if (!state.results) return IsMatchImple(state, pattern, text);
    std::shared_ptr<ResultTable> inner;
    if (auto found = state.results->Find(pattern)) {
        inner = *found;
        if (auto result = inner->Find(text)) return *result;
    } else {
        inner = std::make_shared<ResultTable>();
        state.results->InsertOrAssign(pattern, inner);
    }
    const bool matched = IsMatchImple(state, pattern, text);
    inner->InsertOrAssign(text, matched);
    return matched;
}

bool KyuRegex::IsMatchImple(const State& state, const std::wstring& pattern, const std::wstring& text) const
{
    if (!state.patterns) return boost::xpressive::regex_match(text, Compile(pattern, state.windowsMode));
    std::shared_ptr<boost::xpressive::wsregex> regex;
    if (auto found = state.patterns->Find(pattern)) {
        regex = *found;
    } else {
        regex = std::make_shared<boost::xpressive::wsregex>(Compile(pattern, state.windowsMode));
        state.patterns->InsertOrAssign(pattern, regex);
    }
    return boost::xpressive::regex_match(text, *regex);
}

boost::xpressive::wsregex KyuRegex::Compile(const std::wstring& pattern, bool windowsMode) const
{
    if (!windowsMode) return boost::xpressive::wsregex::compile(pattern);
    std::wstring translated;
    translated.reserve(pattern.size() + 8);
    for (const wchar_t c : pattern) {
        if (c == L'*')
            translated += L".*";
        else
            translated += c;
    }
    return boost::xpressive::wsregex::compile(translated);
}

void KyuRegex::SetCacheMode(CacheMode mode)
{
    ExclusiveLock patterns(m_patternCacheMutex);
    ExclusiveLock results(m_resultCacheMutex);
    switch (mode) {
        case PatternCache:
            if (!m_pPatternCache) m_pPatternCache = std::make_shared<PatternTable>();
            m_pResultCache.reset();
            break;
        case PatternAndResultCache:
            if (!m_pPatternCache) m_pPatternCache = std::make_shared<PatternTable>();
            if (!m_pResultCache) m_pResultCache = std::make_shared<ResultCache>();
            break;
        default:
            m_pPatternCache.reset();
            m_pResultCache.reset();
            break;
    }
}

void KyuRegex::SetWindowsMode(bool on)
{
    ExclusiveLock patterns(m_patternCacheMutex);
    ExclusiveLock results(m_resultCacheMutex);
    if (m_bWindowsMode == on) return;
    m_bWindowsMode = on;
    if (m_pPatternCache) m_pPatternCache = std::make_shared<PatternTable>();
    if (m_pResultCache) m_pResultCache = std::make_shared<ResultCache>();
}

long KyuRegex::CachedPatternCount() const
{
    const State state = Snapshot();
    return state.patterns ? static_cast<long>(state.patterns->Size()) : -1;
}

long KyuRegex::CachedResultPatternCount() const
{
    const State state = Snapshot();
    return state.results ? static_cast<long>(state.results->Size()) : -1;
}

}  // namespace Ky
