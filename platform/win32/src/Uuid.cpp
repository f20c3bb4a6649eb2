#include "kywin32/Uuid.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <cwchar>

namespace {

// libuuid's bytes are the text's order; GUID's Data1..Data3 are integers of the first eight of them.
UUID FromBytes(const uuid_t bytes)
{
    UUID uuid{};
    uuid.Data1 = (static_cast<DWORD>(bytes[0]) << 24) | (static_cast<DWORD>(bytes[1]) << 16) |
                 (static_cast<DWORD>(bytes[2]) << 8) | bytes[3];
    uuid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    uuid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) uuid.Data4[i] = bytes[8 + i];
    return uuid;
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

RPC_STATUS UuidCreate(UUID* uuid)
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    *uuid = FromBytes(bytes);
    return RPC_S_OK;
}

RPC_STATUS UuidCreateNil(UUID* uuid)
{
    *uuid = UUID{};
    return RPC_S_OK;
}

RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text)
{
    auto* out = new wchar_t[37];
    std::swprintf(out, 37, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid->Data1, uuid->Data2, uuid->Data3,
                  uuid->Data4[0], uuid->Data4[1], uuid->Data4[2], uuid->Data4[3], uuid->Data4[4], uuid->Data4[5],
                  uuid->Data4[6], uuid->Data4[7]);
    *text = out;
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringW(RPC_WSTR text, UUID* uuid)
{
    if (!text) return UuidCreateNil(uuid);
    if (std::wcslen(text) != 36) return RPC_S_INVALID_STRING_UUID;
    unsigned char bytes[16];
    int n = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != L'-') return RPC_S_INVALID_STRING_UUID;
            ++i;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return RPC_S_INVALID_STRING_UUID;
        bytes[n++] = static_cast<unsigned char>((high << 4) | low);
        i += 2;
    }
    *uuid = FromBytes(bytes);
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* text)
{
    if (text) {
        delete[] * text;
        *text = nullptr;
    }
    return RPC_S_OK;
}

int StringFromGUID2(const GUID& guid, LPWSTR text, int textMax)
{
    if (!text || textMax < 39) return 0;
    std::swprintf(text, 39, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                  guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return 39;
}
