/*
 * Turns arrays into an int count followed by their elements, and back, for
 * ON_BinaryArchive::ReadArray and WriteArray. The element type selects an ON_ArchiveElement
 * specialization, which either moves a whole run of scalars in one call or goes element by element
 * through the ON_ArchiveReadValue and ON_ArchiveWriteValue overloads. Reading checks the count
 * against the bytes left in the chunk, then alternates between growing the array and filling the
 * new part. The primary template is only declared, so an element type without a specialization
 * does not compile.
 */
#pragma once
// Element codecs behind ON_BinaryArchive::ReadArray / WriteArray.
#include <algorithm>
#include <type_traits>

// How one array element is stored: its smallest size on disk (to bound counts by the bytes left) and how a run of
// elements is read and written. Scalars are stored as their little-endian bytes.
template <class T, class Enable = void>
struct ON_ArchiveElement;

template <class T>
struct ON_ArchiveElement<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    // The stored size follows sizeof(T), so changing the element type of an array changes its
    // layout in the file.
    static constexpr size_t disk_size = sizeof(T);
    static bool Read(ON_BinaryArchive& ar, T* p, size_t n) { return ar.ReadByte(n * sizeof(T), p); }
    static bool Write(ON_BinaryArchive& ar, const T* p, size_t n) { return ar.WriteByte(n * sizeof(T), p); }
};

// Bools go one at a time through ReadBool and WriteBool instead of as raw memory, so the bytes in
// the file pass through the archive's own conversion.
template <>
struct ON_ArchiveElement<bool> {
    static constexpr size_t disk_size = 1;
    static bool Read(ON_BinaryArchive& ar, bool* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!ar.ReadBool(p + i)) return false;
        return true;
    }
    static bool Write(ON_BinaryArchive& ar, const bool* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!ar.WriteBool(p[i])) return false;
        return true;
    }
};

// Elements with an archive reader and writer of their own (points, colours, uuids, strings...): DiskSize is the
// smallest stored size of one element.
template <class T, size_t DiskSize>
struct ON_ArchiveValueElement {
    static constexpr size_t disk_size = DiskSize;
    // The call depends on T, so the overload is looked up when the template is instantiated. The
    // archive argument brings in the global namespace, which is why overloads declared further
    // down are found, even for std::wstring.
    static bool Read(ON_BinaryArchive& ar, T* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!ON_ArchiveReadValue(ar, p[i])) return false;
        return true;
    }
    static bool Write(ON_BinaryArchive& ar, const T* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (!ON_ArchiveWriteValue(ar, p[i])) return false;
        return true;
    }
};

inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, ON_UUID& v)
{
    return ar.ReadUuid(v);
}
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const ON_UUID& v)
{
    return ar.WriteUuid(v);
}
inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, std::wstring& v)
{
    return ar.ReadString(v);
}
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const std::wstring& v)
{
    return ar.WriteString(v);
}
template <>
struct ON_ArchiveElement<ON_UUID> : ON_ArchiveValueElement<ON_UUID, 16> {
};
// Strings vary in length, so 4 is only a lower bound per element. The count check is loose here,
// and a read can still fail later on a string that runs past the data.
template <>
struct ON_ArchiveElement<std::wstring> : ON_ArchiveValueElement<std::wstring, 4> {
};

// Reads count and elements into any array with a resize and contiguous storage. A count beyond the data left fails;
// the storage grows with the elements actually read, so a damaged count never allocates much more than is there.
template <class T, class Resize>
bool ON_ReadArrayElements(ON_BinaryArchive& ar, T* (*data)(void*), void* array, Resize resize)
{
    int count = 0;
    if (!ar.ReadInt(&count)) return false;
    // A zero or negative count succeeds without touching the array. The callers have already
    // emptied it, so the result is an empty array.
    if (count <= 0) return true;
    using E = ON_ArchiveElement<T>;
    // The product is formed in 64 bits, so a large count cannot wrap around and pass. With 24-byte
    // points, 100 elements need 2400 bytes left in the chunk.
    if (static_cast<std::uint64_t>(count) * E::disk_size > ar.BytesLeftInChunk()) {
        ar.ReportError("array of %d elements is larger than the data left", count);
        return false;
    }
    const size_t n = static_cast<size_t>(count);
    // About 1 MiB of stored data per round, and at least one element. For 24-byte points that is
    // 43690 elements, so 100000 points arrive as 43690, 43690 and 12620.
    const size_t step = std::max<size_t>(1, (size_t{1} << 20) / E::disk_size);
    for (size_t done = 0; done < n;) {
        const size_t k = std::min(step, n - done);
        resize(done + k);
        // The data pointer is fetched again after each resize, because growing may have moved the
        // storage.
        if (!E::Read(ar, data(array) + done, k)) {
            // A failed read leaves the array empty, not partly filled.
            resize(0);
            return false;
        }
        done += k;
    }
    return true;
}

template <class T>
bool ON_BinaryArchive::ReadArray(std::vector<T>& a)
{
    a.clear();
    return ON_ReadArrayElements<T>(
        *this, [](void* p) { return static_cast<std::vector<T>*>(p)->data(); }, &a, [&a](size_t n) { a.resize(n); });
}

template <class T>
bool ON_BinaryArchive::ReadArray(ON_SimpleArray<T>& a)
{
    a.SetCount(0);
    return ON_ReadArrayElements<T>(
        *this, [](void* p) { return static_cast<ON_SimpleArray<T>*>(p)->Array(); }, &a,
        [&a](size_t n) {
            // The count was read as an int, so n fits back into one.
            const int want = static_cast<int>(n);
            if (want > a.Capacity()) {
                // SetCount alone would grow to exactly the size asked for and reallocate in every
                // round. Growing to at least double keeps the number of moves low: at capacity
                // 87380, a request for 100000 reserves 174760. Above 2^29 the doubled value is
                // fixed at 2^30, since doubling could overflow an int.
                const int doubled = a.Capacity() > (1 << 29) ? (1 << 30) : 2 * std::max(a.Capacity(), 1);
                a.Reserve(static_cast<unsigned int>(std::max(want, doubled)));
            }
            a.SetCount(want);
        });
}

template <class T>
bool ON_BinaryArchive::WriteArray(const ON_SimpleArray<T>& a)
{
    return WriteArray(a.Count(), a.Array());
}

template <class T>
bool ON_BinaryArchive::WriteArray(int count, const T* a)
{
    // A negative count or a null pointer is written as a count of 0, so the reader still finds a
    // well-formed empty array.
    if (count < 0 || (count > 0 && !a)) count = 0;
    if (!WriteInt(count)) return false;
    return count == 0 || ON_ArchiveElement<T>::Write(*this, a, static_cast<size_t>(count));
}

template <class T>
bool ON_BinaryArchive::WriteArray(const std::vector<T>& a)
{
    return WriteArray(static_cast<int>(a.size()), a.data());
}

// Points, vectors and transforms are runs of doubles.
template <class T, size_t Doubles>
struct ON_ArchiveDoublesElement {
    // Read and Write treat the elements as one run of doubles, so any extra member or padding in T
    // would shift every value after it. This stops the build instead.
    static_assert(sizeof(T) == Doubles * sizeof(double), "value stored as contiguous doubles");
    static constexpr size_t disk_size = Doubles * sizeof(double);
    static bool Read(ON_BinaryArchive& ar, T* p, size_t n)
    {
        return ar.ReadDouble(n * Doubles, reinterpret_cast<double*>(p));
    }
    static bool Write(ON_BinaryArchive& ar, const T* p, size_t n)
    {
        return ar.WriteDouble(n * Doubles, reinterpret_cast<const double*>(p));
    }
};
template <>
struct ON_ArchiveElement<ON_2dPoint> : ON_ArchiveDoublesElement<ON_2dPoint, 2> {
};
template <>
struct ON_ArchiveElement<ON_3dPoint> : ON_ArchiveDoublesElement<ON_3dPoint, 3> {
};
template <>
struct ON_ArchiveElement<ON_4dPoint> : ON_ArchiveDoublesElement<ON_4dPoint, 4> {
};
template <>
struct ON_ArchiveElement<ON_2dVector> : ON_ArchiveDoublesElement<ON_2dVector, 2> {
};
template <>
struct ON_ArchiveElement<ON_3dVector> : ON_ArchiveDoublesElement<ON_3dVector, 3> {
};
template <>
struct ON_ArchiveElement<ON_Xform> : ON_ArchiveDoublesElement<ON_Xform, 16> {
};
template <>
struct ON_ArchiveElement<ON_Interval> : ON_ArchiveDoublesElement<ON_Interval, 2> {
};

// Colours: their 4 bytes.
inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, ON_Color& v)
{
    return ar.ReadColor(v);
}
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const ON_Color& v)
{
    return ar.WriteColor(v);
}
template <>
struct ON_ArchiveElement<ON_Color> : ON_ArchiveValueElement<ON_Color, 4> {
};

// (uuid, index) pairs: 20 bytes each.
inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, ON_UuidIndex& v)
{
    return v.Read(ar);
}
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const ON_UuidIndex& v)
{
    return v.Write(ar);
}
template <>
struct ON_ArchiveElement<ON_UuidIndex> : ON_ArchiveValueElement<ON_UuidIndex, 20> {
};
