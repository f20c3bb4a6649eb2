#pragma once
// Stored forms shared by the model classes: object references and lists of them.
#include <KymArchive.h>
#include <KymArchiveOperators.h>
#include <afx.h>

#include <boost/intrusive_ptr.hpp>

#include <opennurbs.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Ky {

constexpr UINT KymSchema = VERSIONABLE_SCHEMA | 16;

template <class T>
void SerializeReference(CArchive& ar, T*& pObject)
{
    if (ar.IsStoring()) {
        ar.WriteObject(pObject);
    } else {
        T* pLoaded = nullptr;
        ar >> pLoaded;
        pObject = pLoaded;
    }
}

template <class T>
void SerializeReference(CArchive& ar, boost::intrusive_ptr<T>& object)
{
    if (ar.IsStoring()) {
        ar.WriteObject(object.get());
    } else {
        T* pLoaded = nullptr;
        ar >> pLoaded;
        object = pLoaded;
    }
}

inline std::uint64_t LoadListCount(CArchive& ar, std::size_t nMax)
{
    ULONGLONG count = 0;
    ar >> count;
    if (count > nMax) throw std::length_error("list too long");
    return count;
}

// A list of object references: a 64-bit count, then one reference per element, appended on load.
template <class List>
void SerializeReferenceList(CArchive& ar, List& list)
{
    if (ar.IsStoring()) {
        ar << static_cast<ULONGLONG>(list.size());
        for (auto& element : list) SerializeReference(ar, element);
        return;
    }
    const std::uint64_t count = LoadListCount(ar, list.max_size());
    for (std::uint64_t i = 0; i < count; ++i) {
        typename List::value_type element{};
        SerializeReference(ar, element);
        list.push_back(std::move(element));
    }
}

// A value with its archive operators, in the archive's direction.
template <class T>
void SerializeValue(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

inline void SerializeFlag(CArchive& ar, bool& bFlag)
{
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(bFlag ? 1 : 0);
    } else {
        BYTE b = 0;
        ar >> b;
        bFlag = b != 0;
    }
}

// Plain geometric values, component by component.
template <class P>
void SerializeXYZ(CArchive& ar, P& p)
{
    SerializeValue(ar, p.x);
    SerializeValue(ar, p.y);
    SerializeValue(ar, p.z);
}
inline void SerializeElement(CArchive& ar, ON_3dPoint& p)
{
    SerializeXYZ(ar, p);
}
inline void SerializeElement(CArchive& ar, ON_3dVector& v)
{
    SerializeXYZ(ar, v);
}
inline void SerializeElement(CArchive& ar, ON_3fPoint& p)
{
    SerializeXYZ(ar, p);
}
inline void SerializeElement(CArchive& ar, ON_3fVector& v)
{
    SerializeXYZ(ar, v);
}
inline void SerializeElement(CArchive& ar, ON_Line& line)
{
    SerializeXYZ(ar, line.from);
    SerializeXYZ(ar, line.to);
}
template <class T>
void SerializeElement(CArchive& ar, T& value)
{
    SerializeValue(ar, value);
}

// A vector of values: a 64-bit count, then each element; loading appends to the vector.
template <class T>
void SerializeValueVector(CArchive& ar, std::vector<T>& values)
{
    if (ar.IsStoring()) {
        ar << static_cast<ULONGLONG>(values.size());
        for (T& value : values) SerializeElement(ar, value);
        return;
    }
    const std::uint64_t count = LoadListCount(ar, values.max_size());
    // The count comes from the file: room for no more elements than the file still holds.
    ReserveBounded(ar, values, count, sizeof(T));
    for (std::uint64_t i = 0; i < count; ++i) {
        T value{};
        SerializeElement(ar, value);
        values.push_back(value);
    }
}

// The minor version of a stored document when its schema is one of the versioned ones (10..19);
// -1 when every field is present (storing, or any other schema).
int StoredMinorVersion(CArchive& ar);

}  // namespace Ky
