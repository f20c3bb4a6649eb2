#pragma once
// UUIDs with Windows' GUID layout (Data1..Data3 as integers), text in lower case.
#include "kywin32/WinTypes.h"

typedef LONG RPC_STATUS;
typedef wchar_t* RPC_WSTR;
#define RPC_S_OK 0
#define RPC_S_INVALID_STRING_UUID 1705L
#define RPC_S_UUID_LOCAL_ONLY 1824L
#define RPC_S_UUID_NO_ADDRESS 1739L

RPC_STATUS UuidCreate(UUID* uuid);
RPC_STATUS UuidCreateNil(UUID* uuid);
// 36 characters, lower case; free with RpcStringFreeW.
RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text);
RPC_STATUS UuidFromStringW(RPC_WSTR text, UUID* uuid);
RPC_STATUS RpcStringFreeW(RPC_WSTR* text);
// "{XXXXXXXX-...}" in upper case, 39 characters with the NUL; returns the count or 0 when the buffer is short.
int StringFromGUID2(const GUID& guid, LPWSTR text, int textMax);
