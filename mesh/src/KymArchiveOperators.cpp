/*
 * Archive operators for wide strings and openNURBS values. Strings travel as a count and UTF-16
 * units; openNURBS types go through WithOpenNurbs, which lets the library's own routines work on
 * the archive and turns their failure into an archive exception.
 */
#include "KymArchiveOperators.h"

#include "KymArchive.h"
#include "KymOpenNurbsBinaryArchive.h"
#include "kywin32/Utf16.h"

namespace Ky {

CArchive& operator<<(CArchive& ar, const std::wstring& s)
{
    const std::u16string units = kywin32::ToUtf16(s);
    // The count is in UTF-16 units, not characters: one character outside the basic plane is
    // stored as length 2.
    ar << static_cast<ULONGLONG>(units.size());
    for (char16_t u : units) ar << static_cast<WORD>(u);
    return ar;
}

CArchive& operator>>(CArchive& ar, std::wstring& s)
{
    ULONGLONG length = 0;
    ar >> length;
    std::u16string units;
    ReserveBounded(ar, units, length, 2);
    for (ULONGLONG i = 0; i < length; ++i) {
        WORD u = 0;
        ar >> u;
        units.push_back(static_cast<char16_t>(u));
    }
    // The target is assigned only after every unit has been read, so an exception midway leaves it
    // unchanged.
    s = kywin32::FromUtf16(units);
    return ar;
}

namespace {

// One openNURBS routine over an adapter at the archive's position. openNURBS's own failure is a
// corrupt document: the value read must not be used.
template <class Call>
CArchive& WithOpenNurbs(CArchive& ar, Call&& call)
{
    bool ok = false;
    {
        // The inner scope ends the adapter's life before the exception is thrown or the archive is
        // used again.
        KymOpenNurbsBinaryArchive on(ar);
        ok = call(on);
    }
    if (!ok)
        AfxThrowArchiveException(ar.IsLoading() ? CArchiveException::badSchema : CArchiveException::genericException);
    return ar;
}

}  // namespace

// Each use defines a matching << and >> pair, so the write and read routines named must share one
// encoding.
#define KY_OPENNURBS_VALUE_OPERATORS(Type, WriteFn, ReadFn)                            \
    CArchive& operator<<(CArchive& ar, const Type& v)                                  \
    {                                                                                  \
        return WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return on.WriteFn(v); }); \
    }                                                                                  \
    CArchive& operator>>(CArchive& ar, Type& v)                                        \
    {                                                                                  \
        return WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return on.ReadFn(v); });  \
    }
KY_OPENNURBS_VALUE_OPERATORS(ON_2dPoint, WritePoint, ReadPoint)
KY_OPENNURBS_VALUE_OPERATORS(ON_Color, WriteColor, ReadColor)
KY_OPENNURBS_VALUE_OPERATORS(ON_Plane, WritePlane, ReadPlane)
KY_OPENNURBS_VALUE_OPERATORS(ON_Arc, WriteArc, ReadArc)
KY_OPENNURBS_VALUE_OPERATORS(ON_Xform, WriteXform, ReadXform)
#undef KY_OPENNURBS_VALUE_OPERATORS

namespace {

template <class T>
CArchive& SerializeOpenNurbsObject(CArchive& ar, std::shared_ptr<T>& p)
{
    if (ar.IsStoring()) {
        // There is no stored form for a null curve or surface, so storing one throws.
        if (!p) AfxThrowArchiveException(CArchiveException::genericException);
        return WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return on.WriteObject(*p); });
    }
    ON_Object* object = nullptr;
    // ReadObject returns an int in which values other than 1 can also be nonzero, so it is
    // compared with 1 instead of being tested as a bool.
    WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return on.ReadObject(&object) == 1 && object; });
    T* typed = T::Cast(object);
    // The stream decides which class is created. An object of another class is still owned here
    // and must be deleted before the throw; p keeps its old value.
    if (!typed) {
        delete object;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    p.reset(typed);
    return ar;
}

}  // namespace

CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Curve>& p)
{
    return SerializeOpenNurbsObject(ar, p);
}
CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Surface>& p)
{
    return SerializeOpenNurbsObject(ar, p);
}

CArchive& operator&(CArchive& ar, std::shared_ptr<ON_Material>& p)
{
    if (ar.IsStoring()) {
        // A null material is stored as a default one, so loading always ends with a material and
        // never restores the null.
        const ON_Material fallback;
        const ON_Material& material = p ? *p : fallback;
        return WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return material.Write(on); });
    }
    // An existing material is read into in place, so everyone sharing that pointer sees the loaded
    // values.
    if (!p) p = std::make_shared<ON_Material>();
    return WithOpenNurbs(ar, [&](ON_BinaryArchive& on) { return p->Read(on); });
}

}  // namespace Ky
