/*
 * Creates, compares, prints and parses UUIDs. The ordering functions and operator< rest on one
 * field-by-field comparison, and both text widths share one formatter and one parser. The nil UUID
 * doubles as the value for null pointers and for text that does not parse.
 */
#include "opennurbs_uuid.h"

#include <cstdio>
#include <random>
#include <string>

#include "opennurbs_string.h"

const ON_UUID ON_nil_uuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// The largest value in the order of ON_UuidCompare, as ON_nil_uuid is the smallest.
const ON_UUID ON_max_uuid = {0xFFFFFFFFu, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

bool ON_CreateUuid(ON_UUID& id)
{
    // Each thread seeds its own engine on its first call, so later calls need no lock and do not
    // go back to the random device.
    thread_local std::mt19937_64 engine([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }());
    const std::uint64_t a = engine(), b = engine();
    id.Data1 = std::uint32_t(a >> 32);
    id.Data2 = std::uint16_t(a >> 16);
    // The top four bits give way to the version: low bits 0xABCD become 0x4BCD.
    id.Data3 = std::uint16_t((a & 0x0FFF) | 0x4000);  // version 4
    for (int i = 0; i < 8; ++i) id.Data4[i] = std::uint8_t(b >> (8 * i));
    // The top two bits become 10, so 0xFF turns into 0xBF and the printed digit is 8, 9, a or b.
    id.Data4[0] = std::uint8_t((id.Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return true;
}

ON_UUID ON_CreateId()
{
    ON_UUID id;
    ON_CreateUuid(id);
    return id;
}

// Fields are compared as numbers from Data1 on, which gives the same order as comparing the
// strings from ON_UuidToString.
int ON_UuidCompare(const ON_UUID& a, const ON_UUID& b)
{
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i] ? -1 : 1;
    return 0;
}
int ON_UuidCompare(const ON_UUID* a, const ON_UUID* b)
{
    // Null counts as nil, so two null pointers are equal and neither is dereferenced.
    return ON_UuidCompare(a ? *a : ON_nil_uuid, b ? *b : ON_nil_uuid);
}
bool ON_UuidIsNil(const ON_UUID& uuid)
{
    return uuid == ON_nil_uuid;
}
bool ON_UuidIsNotNil(const ON_UUID& uuid)
{
    return !ON_UuidIsNil(uuid);
}
bool operator<(const ON_UUID& a, const ON_UUID& b)
{
    return ON_UuidCompare(a, b) < 0;
}

// s must have room for 37 characters: 32 digits, 4 dashes and the terminator.
char* ON_UuidToString(const ON_UUID& u, char* s)
{
    if (!s) return nullptr;
    std::snprintf(s, 37, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(u.Data1), unsigned(u.Data2),
                  unsigned(u.Data3), u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4], u.Data4[5], u.Data4[6],
                  u.Data4[7]);
    return s;
}
wchar_t* ON_UuidToString(const ON_UUID& u, wchar_t* s)
{
    if (!s) return nullptr;
    char buf[37];
    ON_UuidToString(u, buf);
    // The count includes the terminator, and the plain cast is enough because the text holds only
    // hex digits and dashes.
    for (int i = 0; i < 37; ++i) s[i] = wchar_t(buf[i]);
    return s;
}
const char* ON_UuidToString(const ON_UUID& u, ON_String& s)
{
    char buf[37];
    s = ON_UuidToString(u, buf);
    // The pointer refers to the contents of s, so it is good only while s lives unchanged.
    return s.Array();
}
const wchar_t* ON_UuidToString(const ON_UUID& u, ON_wString& s)
{
    char buf[37];
    s = ON_wString(ON_UuidToString(u, buf));
    return s.Array();
}

namespace {
// Accepts leading blanks, optional braces, and 32 hex digits of either case with all four dashes
// in place. Other text gives nil, so a caller cannot tell a failed parse from a written nil UUID.
template <class C>
ON_UUID ParseUuid(const C* s)
{
    if (!s) return ON_nil_uuid;
    std::string hex;
    int dashes_at[4] = {8, 12, 16, 20};
    int dash = 0;
    const C* p = s;
    while (*p == ' ' || *p == '\t') ++p;
    const bool braced = *p == '{';
    if (braced) ++p;
    for (; *p && *p != '}'; ++p) {
        const C c = *p;
        if (c == '-') {
            // Positions count digits, not characters, so the second dash is due after 8 + 4 = 12.
            // Testing dash first keeps the index inside the array.
            if (dash >= 4 || int(hex.size()) != dashes_at[dash]) return ON_nil_uuid;
            ++dash;
            continue;
        }
        const bool is_hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!is_hex || hex.size() >= 32) return ON_nil_uuid;
        // Only verified hex digits get here, so narrowing a wide character loses nothing and stoul
        // has no reason to throw.
        hex += char(c);
    }
    if (hex.size() != 32 || dash != 4 || (braced && *p != '}')) return ON_nil_uuid;
    const auto byte_at = [&hex](int i) { return std::uint8_t(std::stoul(hex.substr(size_t(2 * i), 2), nullptr, 16)); };
    ON_UUID u;
    u.Data1 = std::uint32_t(std::stoul(hex.substr(0, 8), nullptr, 16));
    u.Data2 = std::uint16_t(std::stoul(hex.substr(8, 4), nullptr, 16));
    u.Data3 = std::uint16_t(std::stoul(hex.substr(12, 4), nullptr, 16));
    // Data4 begins at digit 16, which is byte 8.
    for (int i = 0; i < 8; ++i) u.Data4[i] = byte_at(8 + i);
    return u;
}
}  // namespace

ON_UUID ON_UuidFromString(const char* s)
{
    return ParseUuid(s);
}
ON_UUID ON_UuidFromString(const wchar_t* s)
{
    return ParseUuid(s);
}

int ON_UuidIndex::CompareId(const ON_UuidIndex* a, const ON_UuidIndex* b)
{
    return ON_UuidCompare(a->m_id, b->m_id);
}
int ON_UuidIndex::CompareIndex(const ON_UuidIndex* a, const ON_UuidIndex* b)
{
    // Subtracting the indices could overflow for values far apart; the two comparisons give -1, 0
    // or 1.
    return (a->m_i > b->m_i) - (a->m_i < b->m_i);
}
int ON_UuidIndex::CompareIdAndIndex(const ON_UuidIndex* a, const ON_UuidIndex* b)
{
    // The index breaks ties, so entries sharing an id still get a definite order.
    const int rc = CompareId(a, b);
    return rc ? rc : CompareIndex(a, b);
}
