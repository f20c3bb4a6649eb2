#pragma once
// Element codecs behind ON_BinaryArchive::ReadArray / WriteArray.
#include <type_traits>

// How one array element is stored: its smallest size on disk (to bound counts by the bytes left) and how a run of
// elements is read and written. Scalars are stored as their little-endian bytes.
template <class T, class Enable = void>
struct ON_ArchiveElement;

template <class T>
struct ON_ArchiveElement<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr size_t disk_size = sizeof(T);
    static bool Read(ON_BinaryArchive& ar, T* p, size_t n) { return ar.ReadByte(n * sizeof(T), p); }
    static bool Write(ON_BinaryArchive& ar, const T* p, size_t n) { return ar.WriteByte(n * sizeof(T), p); }
};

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

inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, ON_UUID& v) { return ar.ReadUuid(v); }
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const ON_UUID& v) { return ar.WriteUuid(v); }
inline bool ON_ArchiveReadValue(ON_BinaryArchive& ar, std::wstring& v) { return ar.ReadString(v); }
inline bool ON_ArchiveWriteValue(ON_BinaryArchive& ar, const std::wstring& v) { return ar.WriteString(v); }
template <>
struct ON_ArchiveElement<ON_UUID> : ON_ArchiveValueElement<ON_UUID, 16> {};
template <>
struct ON_ArchiveElement<std::wstring> : ON_ArchiveValueElement<std::wstring, 4> {};

template <class T>
bool ON_BinaryArchive::ReadArray(std::vector<T>& a)
{
    a.clear();
    int count = 0;
    if (!ReadInt(&count)) return false;
    if (count <= 0) return true;
    using E = ON_ArchiveElement<T>;
    if (static_cast<std::uint64_t>(count) * E::disk_size > BytesLeftInChunk()) {
        ReportError("array of %d elements is larger than the data left", count);
        return false;
    }
    a.resize(static_cast<size_t>(count));
    if (!E::Read(*this, a.data(), a.size())) {
        a.clear();
        return false;
    }
    return true;
}

template <class T>
bool ON_BinaryArchive::WriteArray(int count, const T* a)
{
    if (count < 0 || (count > 0 && !a)) count = 0;
    if (!WriteInt(count)) return false;
    return count == 0 || ON_ArchiveElement<T>::Write(*this, a, static_cast<size_t>(count));
}

template <class T>
bool ON_BinaryArchive::WriteArray(const std::vector<T>& a)
{
    return WriteArray(static_cast<int>(a.size()), a.data());
}
