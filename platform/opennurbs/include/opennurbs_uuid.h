#pragma once
// ON_UUID is the Windows GUID layout shared with the Win32 layer.
#include "kyguid.h"

typedef GUID ON_UUID;

class ON_String;
class ON_wString;

extern const ON_UUID ON_nil_uuid;
extern const ON_UUID ON_max_uuid;

// A random (version 4) UUID.
bool ON_CreateUuid(ON_UUID& new_uuid);
ON_UUID ON_CreateId();
// Orders by Data1, Data2, Data3, then the Data4 bytes: -1, 0 or +1.
int ON_UuidCompare(const ON_UUID& a, const ON_UUID& b);
int ON_UuidCompare(const ON_UUID* a, const ON_UUID* b);
bool ON_UuidIsNil(const ON_UUID& uuid);
bool ON_UuidIsNotNil(const ON_UUID& uuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex, as the Windows run time writes it;
// s must hold 37 characters.
char* ON_UuidToString(const ON_UUID& uuid, char* s);
wchar_t* ON_UuidToString(const ON_UUID& uuid, wchar_t* s);
const char* ON_UuidToString(const ON_UUID& uuid, ON_String& s);
const wchar_t* ON_UuidToString(const ON_UUID& uuid, ON_wString& s);
// Accepts either case, with or without braces; anything malformed gives ON_nil_uuid.
ON_UUID ON_UuidFromString(const char* s);
ON_UUID ON_UuidFromString(const wchar_t* s);

bool operator<(const ON_UUID& a, const ON_UUID& b);

class ON_BinaryArchive;

// A uuid with an integer, as in material channel lists.
class ON_UuidIndex {
public:
    ON_UUID m_id = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    int m_i = 0;

    ON_UuidIndex() = default;
    ON_UuidIndex(ON_UUID id, int i) : m_id(id), m_i(i) {}
    static int CompareId(const ON_UuidIndex* a, const ON_UuidIndex* b);
    static int CompareIndex(const ON_UuidIndex* a, const ON_UuidIndex* b);
    static int CompareIdAndIndex(const ON_UuidIndex* a, const ON_UuidIndex* b);
    bool operator==(const ON_UuidIndex& other) const { return m_id == other.m_id && m_i == other.m_i; }
    bool operator!=(const ON_UuidIndex& other) const { return !(*this == other); }

    bool Write(ON_BinaryArchive& archive) const;
    bool Read(ON_BinaryArchive& archive);
};
