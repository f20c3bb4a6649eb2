#include "ComponentAttributes.h"

namespace on_io {

namespace {

enum ComponentBits : unsigned int { kId = 0x01, kParentId = 0x02, kIndex = 0x04, kName = 0x08, kStatus = 0x10 };

// Status of one group of the model-attributes chunk: 0 absent, 1 a value follows, 2 unset.
bool ReadGroupStatus(ON_BinaryArchive& ar, bool* has_value)
{
    unsigned char status = 0;
    if (!ar.ReadChar(&status)) return false;
    if (status > 2) {
        ar.ReportError("model attribute status %u", status);
        return false;
    }
    *has_value = status == 1;
    return true;
}

}  // namespace

bool ReadModelComponentBlock(ON_BinaryArchive& ar, ComponentAttributes& a)
{
    int minor = 0;
    if (!ar.BeginRead3dmAnonymousChunk(&minor)) return false;
    unsigned int bits = 0;
    bool ok = ar.ReadInt(&bits);
    if (ok && (bits & kId)) ok = a.has_id = ar.ReadUuid(a.id);
    if (ok && (bits & kParentId)) ok = ar.ReadUuid(a.parent_id);
    if (ok && (bits & kIndex)) ok = a.has_index = ar.ReadInt(&a.index);
    if (ok && (bits & kName)) ok = ar.ReadString(a.name);
    if (ok && (bits & kStatus)) {
        unsigned int mask = 0, value = 0;
        ok = ar.ReadInt(&mask) && ar.ReadInt(&value);
    }
    return ar.EndRead3dmChunk() && ok;
}

bool ReadModelAttributesChunk(ON_BinaryArchive& ar, ComponentAttributes& a)
{
    int major = 0, minor = 0;
    if (!ar.BeginRead3dmChunk(TCODE_MODEL_ATTRIBUTES_CHUNK, &major, &minor)) return false;
    bool ok = major == 1;
    bool has = false;
    // Runtime serial numbers: skipped.
    if (ok && (ok = ReadGroupStatus(ar, &has)) && has) {
        unsigned int serial[3] = {};
        ok = ar.ReadInt(3, reinterpret_cast<int*>(serial));
    }
    if (ok && (ok = ReadGroupStatus(ar, &has)) && has) ok = a.has_id = ar.ReadUuid(a.id);
    if (ok && (ok = ReadGroupStatus(ar, &has)) && has) {
        unsigned int type = 0;
        ok = ar.ReadInt(&type);
    }
    if (ok && (ok = ReadGroupStatus(ar, &has)) && has) ok = a.has_index = ar.ReadInt(&a.index);
    if (ok && (ok = ReadGroupStatus(ar, &has)) && has) ok = ar.ReadString(a.name);
    return ar.EndRead3dmChunk() && ok;
}

}  // namespace on_io
