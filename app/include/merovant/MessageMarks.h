#pragma once
// The program's messages with marks: a string resource's "%1" to "%9" in place of the values it names.
#include <string>
#include <vector>

// The text with every mark %n replaced by values[n - 1], in one pass over the text, so that a value holding a mark
// (a part's or a body's name) stays as it is; a mark without its value stays too.
std::wstring FillMessageMarks(const std::wstring& text, const std::vector<std::wstring>& values);
