#pragma once
// Text helpers every library uses: code-page conversions, hexadecimal text of bytes, ASCII case
// folding and the strings of the resource tables.
#include <string>
#include <vector>

namespace Ky {

// Conversions through the system ANSI code page (MBS) or UTF-8. The input is taken up to its
// first NUL. False, and the output untouched, when the system cannot convert; characters the ANSI
// code page lacks become its default character.
bool ConvertMBS2Unicode(const std::string& in, std::wstring& out);
bool ConvertUnicode2MBS(const std::wstring& in, std::string& out);
bool ConvertUTF82Unicode(const std::string& in, std::wstring& out);
bool ConvertUnicode2UTF8(const std::wstring& in, std::string& out);

// Two capital hexadecimal digits per byte, high nibble first; always true.
bool ConvertBytes2MBS(const std::vector<unsigned char>& bytes, std::string& text);
bool ConvertBytes2Unicode(const std::vector<unsigned char>& bytes, std::wstring& text);
// Only '0'-'9' and 'A'-'F'. An odd length or any other character clears the output and gives false.
bool ConvertMBS2Bytes(const std::string& text, std::vector<unsigned char>& bytes);
bool ConvertUnicode2Bytes(const std::wstring& text, std::vector<unsigned char>& bytes);

// A copy with the ASCII letters upper-cased (upper) or lower-cased; other characters stay.
std::wstring CreateCIString(const std::wstring& text, bool upper);
// Lower-cases the ASCII capitals in place.
void ToLower(std::wstring& text);
// False for an empty string (`last` untouched).
bool GetLastChar(const std::wstring& text, wchar_t& last);

// The string `id` of the resource tables: the current resource module first, then the other
// modules of the process; empty when no table has it.
std::wstring LoadResourceString(unsigned int id);

}  // namespace Ky
