#include "kyfoundation/Md5.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Ky::Md5 {

namespace {

// The context, update, final and transform steps of RFC 1321.
class Context {
public:
    void Update(const unsigned char* data, std::size_t length)
    {
        if (length == 0) return;
        std::size_t index = static_cast<std::size_t>((m_count >> 3) & 0x3F);
        m_count += static_cast<std::uint64_t>(length) << 3;
        const std::size_t partLength = 64 - index;
        std::size_t i = 0;
        if (length >= partLength) {
            std::memcpy(&m_buffer[index], data, partLength);
            Transform(m_buffer);
            for (i = partLength; i + 63 < length; i += 64) Transform(data + i);
            index = 0;
        }
        std::memcpy(&m_buffer[index], data + i, length - i);
    }

    std::array<unsigned char, 16> Final()
    {
        unsigned char bits[8];
        for (int i = 0; i < 8; ++i) bits[i] = static_cast<unsigned char>(m_count >> (8 * i));
        const std::size_t index = static_cast<std::size_t>((m_count >> 3) & 0x3F);
        const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
        static const unsigned char padding[64] = {0x80};
        Update(padding, padLength);
        Update(bits, 8);
        std::array<unsigned char, 16> digest;
        for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(m_state[i / 4] >> (8 * (i % 4)));
        return digest;
    }

private:
    static std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void Transform(const unsigned char block[64])
    {
        static constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
        // T[i] = floor(2^32 · |sin(i + 1)|), as the RFC tabulates it.
        static constexpr std::uint32_t t[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
                   std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        for (int i = 0; i < 64; ++i) {
            const int round = i / 16;
            std::uint32_t f;
            int k;
            switch (round) {
                case 0:
                    f = (b & c) | (~b & d), k = i;
                    break;
                case 1:
                    f = (b & d) | (c & ~d), k = (5 * i + 1) % 16;
                    break;
                case 2:
                    f = b ^ c ^ d, k = (3 * i + 5) % 16;
                    break;
                default:
                    f = c ^ (b | ~d), k = (7 * i) % 16;
                    break;
            }
            const std::uint32_t next = b + Rotl(a + f + x[k] + t[i], shifts[round][i % 4]);
            a = d, d = c, c = b, b = next;
        }
        m_state[0] += a, m_state[1] += b, m_state[2] += c, m_state[3] += d;
    }

    std::uint32_t m_state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint64_t m_count = 0;  // bits, modulo 2^64
    unsigned char m_buffer[64] = {};
};

std::array<unsigned char, 16> Digest(const unsigned char* data, std::size_t length)
{
    Context context;
    context.Update(data, length);
    return context.Final();
}

template <class Char>
void ToHex(const std::array<unsigned char, 16>& digest, std::basic_string<Char>& text)
{
    static const char digits[] = "0123456789abcdef";
    text.clear();
    for (unsigned char byte : digest) {
        text.push_back(static_cast<Char>(digits[byte >> 4]));
        text.push_back(static_cast<Char>(digits[byte & 0xF]));
    }
}

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.c_str());
}

}  // namespace

void GetMD5(const unsigned char* data, unsigned int length, std::array<unsigned char, 16>& digest)
{
    digest = Digest(data, length);
}

void GetMD5(const unsigned char* data, unsigned int length, std::string& digest)
{
    ToHex(Digest(data, length), digest);
}

void GetMD5(const unsigned char* data, unsigned int length, std::wstring& digest)
{
    ToHex(Digest(data, length), digest);
}

void GetMD5(const std::string& text, std::array<unsigned char, 16>& digest)
{
    digest = Digest(Bytes(text), std::strlen(text.c_str()));
}

void GetMD5(const std::string& text, std::string& digest)
{
    ToHex(Digest(Bytes(text), std::strlen(text.c_str())), digest);
}

void GetMD5(const std::wstring& text, std::wstring& digest)
{
    // wchar_t is UTF-32 here: the digest covers UTF-16 code units, as the Windows program's strings hold them.
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 2);
    auto push = [&bytes](char16_t unit) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    };
    for (wchar_t ch : text) {
        const auto cp = static_cast<std::uint32_t>(ch);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            push(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            push(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            push(static_cast<char16_t>(cp));
        }
    }
    ToHex(Digest(bytes.data(), bytes.size()), digest);
}

}  // namespace Ky::Md5
