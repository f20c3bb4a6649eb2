#include "opennurbs.h"

#include <cstring>
#include <memory>

namespace {

constexpr ON_UUID kNilUuid{};

ON_UUID Uuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint64_t d4)
{
    ON_UUID u{d1, d2, d3, {}};
    for (int i = 0; i < 8; ++i) u.Data4[i] = static_cast<std::uint8_t>(d4 >> (56 - 8 * i));
    return u;
}

// Class ids that older writers and the modeller use for classes of openNURBS; the data is that of the class.
ON_UUID ResolveAlias(const ON_UUID& id)
{
    struct Alias {
        ON_UUID from, to;
    };
    static const ON_UUID nurbs_curve = Uuid(0x4ED7D4DD, 0xE947, 0x11d3, 0xBFE50010830122F0ull);
    static const ON_UUID nurbs_surface = Uuid(0x4ED7D4DE, 0xE947, 0x11d3, 0xBFE50010830122F0ull);
    static const ON_UUID poly_curve = Uuid(0x4ED7D4E0, 0xE947, 0x11d3, 0xBFE50010830122F0ull);
    static const ON_UUID brep = Uuid(0x60B5DBC5, 0xE660, 0x11d3, 0xBFE40010830122F0ull);
    static const ON_UUID rev_surface = Uuid(0xA16220D3, 0x163B, 0x11d4, 0x80000010830122F0ull);
    static const ON_UUID sum_surface = Uuid(0xC4CD5359, 0x446D, 0x4690, 0x9FF529059732472Bull);
    static const Alias aliases[] = {
        {Uuid(0x5EAF1119, 0x0B51, 0x11d4, 0xBFFE0010830122F0ull), nurbs_curve},
        {Uuid(0x76A709D5, 0x1550, 0x11d4, 0x80000010830122F0ull), nurbs_curve},
        {Uuid(0x4760C817, 0x0BE3, 0x11d4, 0xBFFE0010830122F0ull), nurbs_surface},
        {Uuid(0xFA4FD4B5, 0x1613, 0x11d4, 0x80000010830122F0ull), nurbs_surface},
        {Uuid(0xEF638317, 0x154B, 0x11d4, 0x80000010830122F0ull), poly_curve},
        {Uuid(0x0705FDEF, 0x3E2A, 0x11d4, 0x800E0010830122F0ull), brep},
        {Uuid(0x2D4CFEDB, 0x3E2A, 0x11d4, 0x800E0010830122F0ull), brep},
        {Uuid(0xF06FC243, 0xA32A, 0x4608, 0x9DD8A7D2C4CE2A36ull), brep},
        {Uuid(0x0A8401B6, 0x4D34, 0x4b99, 0x86151B4E723DC4E5ull), rev_surface},
        {Uuid(0x665F6331, 0x2A66, 0x4cce, 0x81D0B5EEBD9B5417ull), sum_surface},
    };
    for (const Alias& a : aliases)
        if (a.from == id) return a.to;
    return id;
}

}  // namespace

namespace {

// Reads one object record into `existing` (which must be of the stored class) or into a new object of the stored
// class returned in `created`.
int ReadObjectRecord(ON_BinaryArchive& ar, ON_Object* existing, ON_Object** created);

}  // namespace

int ON_BinaryArchive::ReadObject(ON_Object** ppObject)
{
    if (!ppObject) return 0;
    *ppObject = nullptr;
    return ReadObjectRecord(*this, nullptr, ppObject);
}

int ON_BinaryArchive::ReadObject(ON_Object& object)
{
    return ReadObjectRecord(*this, &object, nullptr);
}

namespace {

int ReadObjectRecord(ON_BinaryArchive& ar, ON_Object* existing, ON_Object** created)
{
    unsigned int tc = 0;
    std::int64_t length = 0;
    if (!ar.BeginRead3dmBigChunk(&tc, &length)) return 0;
    if (tc != TCODE_OPENNURBS_CLASS || length < static_cast<std::int64_t>(24 + ar.SizeofChunkLength())) {
        ar.ReportError("expected an object, found chunk %08X of %lld bytes", tc, static_cast<long long>(length));
        ar.EndRead3dmChunk(true);
        return 0;
    }
    ON_UUID id{};
    bool ok = ar.BeginRead3dmBigChunk(&tc, &length);
    if (ok) {
        ok = tc == TCODE_OPENNURBS_CLASS_UUID && length == 20 && ar.ReadUuid(id);
        if (!ar.EndRead3dmChunk()) ok = false;
    }
    if (!ok) {
        ar.ReportError("object without its class id");
        ar.EndRead3dmChunk(true);
        return 0;
    }
    if (id == kNilUuid) return ar.EndRead3dmChunk(true) ? 1 : 0;  // a null object
    const ON_ClassId* class_id = ON_ClassId::ClassId(ResolveAlias(id));
    if (existing && existing->ClassId() != class_id) {
        ar.ReportError("expected an object of class %s", existing->ClassId()->ClassName());
        ar.EndRead3dmChunk(true);
        return 0;
    }
    ON_Object* object = existing ? existing : (class_id ? class_id->Create() : nullptr);
    if (!object) {
        // A class this library does not read: skipped.
        ar.EndRead3dmChunk(true);
        return 3;
    }
    ok = ar.BeginRead3dmBigChunk(&tc, &length);
    if (ok) {
        if (tc != TCODE_OPENNURBS_CLASS_DATA) {
            ar.ReportError("object of class %s without its data", class_id->ClassName());
            ok = false;
        } else if (!object->Read(ar)) {
            ar.ReportError("object of class %s is damaged", class_id->ClassName());
            ok = false;
        }
        if (!ar.EndRead3dmChunk()) ok = false;
    }
    // User data and anything newer is skipped up to the class end.
    while (ok) {
        if (!ar.BeginRead3dmBigChunk(&tc, &length)) {
            ok = false;
            break;
        }
        ar.EndRead3dmChunk(true);
        if (tc == TCODE_OPENNURBS_CLASS_END) break;
        if (tc == 0) {
            ar.ReportError("object of class %s is followed by a chunk of type 0", class_id->ClassName());
            ok = false;
        }
    }
    if (!ar.EndRead3dmChunk(true)) ok = false;
    if (!ok) {
        if (!existing) delete object;
        return 0;
    }
    if (created) *created = object;
    return 1;
}

}  // namespace

bool ON_BinaryArchive::WriteObject(const ON_Object* object)
{
    if (!object) {
        // The null object: a class chunk holding only the nil class id.
        return BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS, 0) && BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_UUID, 0) &&
               WriteUuid(kNilUuid) && EndWrite3dmChunk() && EndWrite3dmChunk();
    }
    return WriteObject(*object);
}

bool ON_BinaryArchive::WriteObject(const ON_Object& object)
{
    if (m_3dm_version < 50)
        if (const std::unique_ptr<ON_Object> v4_form(ON_V4ArchiveForm(object)); v4_form) return WriteObject(*v4_form);
    const ON_ClassId* class_id = object.ClassId();
    if (!class_id) return false;
    bool ok = BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS, 0);
    ok = ok && BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_UUID, 0) && WriteUuid(class_id->Uuid()) && EndWrite3dmChunk();
    if (ok) {
        ok = BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_DATA, 0);
        if (ok && !object.Write(*this)) {
            ReportError("object of class %s cannot be written", class_id->ClassName());
            ok = false;
        }
        if (!EndWrite3dmChunk()) ok = false;
    }
    ok = ok && BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_END, 0) && EndWrite3dmChunk();
    return EndWrite3dmChunk() && ok;
}
