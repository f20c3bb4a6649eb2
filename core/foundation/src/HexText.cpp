#include "kyfoundation/Strings.h"

namespace Ky {

namespace {

template <class Char>
void BytesToHex(const std::vector<unsigned char>& bytes, std::basic_string<Char>& text)
{
    static const char digits[] = "0123456789ABCDEF";
    text.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = static_cast<Char>(digits[bytes[i] >> 4]);
        text[2 * i + 1] = static_cast<Char>(digits[bytes[i] & 0xF]);
    }
}

template <class Char>
int Nibble(Char c)
{
    if (c >= Char('0') && c <= Char('9')) return c - Char('0');
    if (c >= Char('A') && c <= Char('F')) return c - Char('A') + 10;
    return -1;
}

template <class Char>
bool HexToBytes(const std::basic_string<Char>& text, std::vector<unsigned char>& bytes)
{
    if (text.size() % 2 != 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = Nibble(text[2 * i]), low = Nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            bytes.clear();
            return false;
        }
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

}  // namespace

bool ConvertBytes2MBS(const std::vector<unsigned char>& bytes, std::string& text)
{
    BytesToHex(bytes, text);
    return true;
}

bool ConvertBytes2Unicode(const std::vector<unsigned char>& bytes, std::wstring& text)
{
    BytesToHex(bytes, text);
    return true;
}

bool ConvertMBS2Bytes(const std::string& text, std::vector<unsigned char>& bytes)
{
    return HexToBytes(text, bytes);
}

bool ConvertUnicode2Bytes(const std::wstring& text, std::vector<unsigned char>& bytes)
{
    return HexToBytes(text, bytes);
}

}  // namespace Ky
