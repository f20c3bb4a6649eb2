#include "kyfoundation/Path.h"

#include <boost/algorithm/string/predicate.hpp>

#include "kyfoundation/Strings.h"

namespace Ky {

namespace {

bool IsSlash(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The narrow forms: through the ANSI code page to the wide form and back (a multi-byte character
// may hold a separator's byte). False, outputs untouched, when a conversion fails.
template <class Split>
bool SplitNarrow(const std::string& path, std::string& first, std::string& second, Split split)
{
    std::wstring widePath, wideFirst, wideSecond;
    std::string narrowFirst, narrowSecond;
    if (!ConvertMBS2Unicode(path, widePath)) return false;
    const bool result = split(widePath, wideFirst, wideSecond);
    if (!ConvertUnicode2MBS(wideFirst, narrowFirst) || !ConvertUnicode2MBS(wideSecond, narrowSecond)) return false;
    first = std::move(narrowFirst);
    second = std::move(narrowSecond);
    return result;
}

}  // namespace

std::wstring ConnectPath(const std::wstring& a, const std::wstring& b)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::wstring out = a;
    if (!IsSlash(out.back())) out += L'/';
    out.append(b, IsSlash(b.front()) ? 1 : 0);
    return out;
}

bool SplitFileName(const std::wstring& path, std::wstring& folder, std::wstring& name)
{
    const std::size_t pos = path.find_last_of(L"\\/:");
    if (pos == std::wstring::npos || pos == 0) {
        folder.clear();
        name = path;
        return true;
    }
    folder = path.substr(0, pos + 1);
    name = path.substr(pos + 1);
    return true;
}

bool SplitFileName(const std::string& path, std::string& folder, std::string& name)
{
    return SplitNarrow(path, folder, name,
                       [](const std::wstring& p, std::wstring& f, std::wstring& n) { return SplitFileName(p, f, n); });
}

bool SplitFileExtension(const std::wstring& path, std::wstring& stem, std::wstring& extension, bool dotInStem)
{
    const std::size_t pos = path.rfind(L'.');
    if (pos == std::wstring::npos || pos == 0) {
        stem = path;
        extension.clear();
        return true;
    }
    const std::size_t cut = dotInStem ? pos + 1 : pos;
    stem = path.substr(0, cut);
    extension = path.substr(cut);
    return true;
}

bool SplitFileExtension(const std::string& path, std::string& stem, std::string& extension, bool dotInStem)
{
    return SplitNarrow(path, stem, extension, [dotInStem](const std::wstring& p, std::wstring& s, std::wstring& e) {
        return SplitFileExtension(p, s, e, dotInStem);
    });
}

std::wstring ConvertExt(const std::wstring& path, const std::wstring& extension)
{
    std::wstring stem, old;
    SplitFileExtension(path, stem, old, true);
    return stem + extension;
}

bool IsFileExtension(const std::wstring& path, const std::wstring& extension)
{
    std::wstring stem, ext;
    SplitFileExtension(path, stem, ext, true);
    return boost::algorithm::iequals(ext, extension);
}

bool IsFileExtension(const std::string& path, const std::string& extension)
{
    std::wstring widePath, wideExtension;
    return ConvertMBS2Unicode(path, widePath) && ConvertMBS2Unicode(extension, wideExtension) &&
           IsFileExtension(widePath, wideExtension);
}

void EraseLastBackSlash(std::wstring& path)
{
    if (!path.empty() && path.back() == L'/') path.pop_back();
}

bool GetParentDir(const std::wstring& path, std::wstring& parent, std::wstring& name)
{
    std::wstring copy = path;
    EraseLastBackSlash(copy);
    SplitFileName(copy, parent, name);
    return !name.empty();
}

}  // namespace Ky
