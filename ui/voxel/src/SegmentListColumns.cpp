#include "SegmentListColumns.h"

#include <cwchar>
#include <stdexcept>
#include <tuple>

#include "kywin32/Utf16.h"

namespace KyUI {

namespace {

std::wstring PrintedSegmentText(const wchar_t* format, int value)
{
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof *text, format, value);
    return text;
}

std::wstring SegmentDisplayCode(const VoxelDialog::SegmentData& record)
{
    const wchar_t* letter = nullptr;
    switch (record.display_type) {
        case 0:
            letter = L"V";
            break;
        case 1:
            letter = L"S";
            break;
        case 2:
            return L"X";
        default:
            throw std::runtime_error("invalid display type");
    }
    switch (record.opacity_type) {
        case 0:
            return letter;
        case 1:
            return letter + PrintedSegmentText(L"(%d)", record.opacity);
        default:
            throw std::runtime_error("invalid opacity type");
    }
}

}  // namespace

std::wstring SegmentCellText(const VoxelDialog::SegmentData& record, int column)
{
    switch (column) {
        case SegmentColumnId:
            return PrintedSegmentText(L"%05d", record.id);
        case SegmentColumnDisplay:
            return SegmentDisplayCode(record);
        case SegmentColumnColor:
            return std::wstring();
        case SegmentColumnName:
            return record.name;
        case SegmentColumnLock:
            return record.lock ? L"Lock" : L"Unlock";
        default:
            throw std::runtime_error("invalid type");
    }
}

bool SegmentComesBefore(int column, const VoxelDialog::SegmentData& a, const VoxelDialog::SegmentData& b)
{
    switch (column) {
        case SegmentColumnId:
            return a.id < b.id;
        case SegmentColumnDisplay:
            return std::tie(a.display_type, a.opacity_type, a.opacity) <
                   std::tie(b.display_type, b.opacity_type, b.opacity);
        case SegmentColumnName:
            // By UTF-16 code units, as the names are stored in the preset files: a character beyond the basic plane
            // (a surrogate pair) comes before U+E000..U+FFFF.
            return kywin32::ToUtf16(a.name) < kywin32::ToUtf16(b.name);
        case SegmentColumnLock:
            return !a.lock && b.lock;
        default:
            return false;
    }
}

}  // namespace KyUI
