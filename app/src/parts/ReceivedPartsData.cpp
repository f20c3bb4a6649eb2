/*
 * Splits one received text into two paths and two file contents, reads the contents into records
 * and builds the model from them. Too few separators throw, while a reader that refuses its text
 * makes the result false.
 */
#include "merovant/ReceivedPartsData.h"

#include <stdexcept>

#include "merovant/CTarvikApp.h"
#include "merovant/LoadSavePartsListCommand.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"

namespace {

// Two characters long, which is the 2 added to each position below.
constexpr wchar_t kSeparator[] = L"\n\n";

// The field up to its first NUL.
std::wstring Field(const std::wstring& text, std::size_t begin, std::size_t end)
{
    std::wstring field = text.substr(begin, end - begin);
    if (const auto nul = field.find(L'\0'); nul != std::wstring::npos) field.resize(nul);
    return field;
}

}  // namespace

bool ParseReceivedPartsData(const std::wstring& text)
{
    // For "a\n\nb\n\nc\n\nd" the positions are 1, 4 and 7. A missing separator carries npos
    // through to p2, so one test covers all three; the last field may itself hold blank lines.
    const std::size_t p0 = text.find(kSeparator);
    const std::size_t p1 = p0 == std::wstring::npos ? p0 : text.find(kSeparator, p0 + 2);
    const std::size_t p2 = p1 == std::wstring::npos ? p1 : text.find(kSeparator, p1 + 2);
    if (p2 == std::wstring::npos) throw std::runtime_error("receive message error");
    const std::wstring partsListPath = Field(text, 0, p0);
    const std::wstring placeInfoPath = Field(text, p0 + 2, p1);
    const std::wstring partsListText = Field(text, p1 + 2, p2);
    const std::wstring placeInfoText = Field(text, p2 + 2, text.size());

    C3DPlaceDataList records;
    if (!ReadPlaceInfoText(placeInfoPath, placeInfoText, records)) return false;
    if (!ReadPartsListText(partsListPath, partsListText, records, TheTarvikApp().GetSettings().m_attr_titles))
        return false;
    return BuildModelFromPartsData(partsListPath, placeInfoPath, records);
}
