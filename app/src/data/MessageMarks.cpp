/*
 * Replaces the marks %1 to %9 with the value at that position: "%2 of %1" with the values a and b
 * gives "b of a".
 */
#include "merovant/MessageMarks.h"

std::wstring FillMessageMarks(const std::wstring& text, const std::vector<std::wstring>& values)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character below '0' wraps to a huge number and fails the range test, as a letter does.
        // A mark without a value stays in the text.
        const std::size_t n = i + 1 < text.size() && text[i] == L'%' ? std::size_t(text[i + 1] - L'0') : 0;
        if (n >= 1 && n <= 9 && n <= values.size()) {
            out += values[n - 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
