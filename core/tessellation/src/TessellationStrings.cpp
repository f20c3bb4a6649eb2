/*
 * Holds the tessellation's messages in English and Japanese and builds the sentence that tells why
 * a face was left out of a body's mesh. The registered table is read by id through
 * LoadTessellationString; DescribeFailedFace picks a reason by status and puts it into the general
 * sentence.
 */
#include "TessellationStrings.h"

#include "kytessellation/KyaMeshFace.h"
#include "kytessellation/KyaTessellateObserver.h"

#include <kyfoundation/CoreModule.h>
#include <windows.h>

namespace Ky {

namespace {

// The texts that start in lower case are fragments for the %3 of IDS_KYA_FACE_LEFT_OUT. Both
// languages of that row need all three marks, but may place them in their own order.
const kywin32::StringResource kTessellationStrings[] = {
    {IDS_KYA_FAILED_TO_TESSELLATE_FACE, L"Failed to tessellate face.", L"テセレーションに失敗しました"},
    {IDS_KYA_FACE_LEFT_OUT, L"Body \"%1\": face %2 is not meshed: %3.",
     L"ボディ「%1」の面 %2 はメッシュになりません: %3。"},
    {IDS_KYA_FACE_WITHOUT_SURFACE, L"it has no surface", L"サーフェスがありません"},
    {IDS_KYA_FACE_WITHOUT_BOUNDARY, L"no trimming loop gives a boundary", L"トリムループから境界が得られません"},
    {IDS_KYA_FACE_LOOPS_CROSS, L"its trimming loops cross", L"トリムループが交差しています"},
    {IDS_KYA_FACE_TRIANGULATION_FAILED, L"the triangulation failed", L"三角形分割に失敗しました"},
    {IDS_KYA_FACE_DEGENERATE_REMOVAL_FAILED, L"its degenerate triangles cannot be removed", L"縮退三角形を除けません"},
    {IDS_KYA_FACE_WITHOUT_TRIANGLE, L"it is narrower than the tolerance and keeps no triangle",
     L"許容差より細く、三角形が残りません"},
};
KY_REGISTER_STRING_TABLE(kTessellationStrings);

}  // namespace

std::wstring LoadTessellationString(unsigned int id)
{
    std::wstring text;
    kywin32::FindModuleString(GetKyrandelKernelInstanceHandle(), id, text);
    return text;
}

// For body Cover, index 4 and status NoSurface the English text is: Body "Cover": face 4 is not
// meshed: it has no surface.
std::wstring DescribeFailedFace(const std::wstring& bodyName, int index, int status)
{
    // Stands for each status that has no case of its own below.
    unsigned int reason = IDS_KYA_FACE_TRIANGULATION_FAILED;
    switch (status) {
        case KyaMeshFace::NoSurface:
            reason = IDS_KYA_FACE_WITHOUT_SURFACE;
            break;
        case KyaMeshFace::NoBoundary:
            reason = IDS_KYA_FACE_WITHOUT_BOUNDARY;
            break;
        case KyaMeshFace::LoopIntersected:
            reason = IDS_KYA_FACE_LOOPS_CROSS;
            break;
        case KyaMeshFace::DegenerateRemovalFailed:
            reason = IDS_KYA_FACE_DEGENERATE_REMOVAL_FAILED;
            break;
        case KyaMeshFace::NoTriangle:
            reason = IDS_KYA_FACE_WITHOUT_TRIANGLE;
            break;
        default:
            break;
    }
    std::wstring text = LoadTessellationString(IDS_KYA_FACE_LEFT_OUT);
    const auto put = [&text](const wchar_t* mark, const std::wstring& value) {
        // Replaces the first occurrence only; the 2 is the length of a mark. A text without the
        // mark stays unchanged.
        if (const auto at = text.find(mark); at != std::wstring::npos) text.replace(at, 2, value);
    };
    // In this order, so that a body name holding a mark is not expanded.
    put(L"%3", LoadTessellationString(reason));
    put(L"%2", std::to_wstring(index));
    put(L"%1", bodyName);
    return text;
}

}  // namespace Ky
