#pragma once
// The GUID layout of Windows: Data1-Data3 are little-endian integers, Data4 is bytes.
#include <cstdint>
#include <cstring>

#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
} GUID;
#endif

typedef GUID UUID;
typedef GUID IID;
typedef GUID CLSID;

inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");
