#pragma once
// MD5 digests (RFC 1321) as 16 bytes or as 32 lower-case hexadecimal digits. A content
// fingerprint, not a protection.
#include <array>
#include <string>

namespace Ky::Md5 {

void GetMD5(const unsigned char* data, unsigned int length, std::array<unsigned char, 16>& digest);
void GetMD5(const unsigned char* data, unsigned int length, std::string& digest);
void GetMD5(const unsigned char* data, unsigned int length, std::wstring& digest);
// The string's bytes up to its first NUL.
void GetMD5(const std::string& text, std::array<unsigned char, 16>& digest);
void GetMD5(const std::string& text, std::string& digest);
// The full string as UTF-16 code units, little-endian, two bytes per character.
void GetMD5(const std::wstring& text, std::wstring& digest);

}  // namespace Ky::Md5
