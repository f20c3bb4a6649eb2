#include "opennurbs_archive.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The openNURBS version number this writer puts into archives it writes (YYYYMMDDn, dated after every threshold
// that readers of version-4 files branch on).
constexpr unsigned int kWriterOpenNURBSVersion = 201001014u;

// Short chunks whose 4-byte value is unsigned.
bool IsUnsignedShortChunk(std::uint32_t typecode)
{
    return typecode == 0x80400001u || typecode == 0x80400006u || typecode == TCODE_PROPERTIES_OPENNURBS_VERSION ||
           typecode == TCODE_OBJECT_RECORD_TYPE;
}

// Writers from 6.0 of 2017-08-24 on store bools as 0 or 1 only; older ones wrote any non-zero byte for true.
constexpr unsigned int kStrictBoolVersion = 2348836140u;

// Version-1 chunks whose data ends with a 2-byte CRC of the bytes read directly in them: the summary, the
// object id of the attributes and the data ("stuff") chunks of the legacy geometry.
bool HasCrc16(std::uint32_t typecode)
{
    return typecode == 0x02000013u || typecode == 0x0002FFFDu ||
           ((typecode & 0xFFFF0000u) == 0x00010000u && (typecode & 0x0100u) != 0);
}

// Bytes that close a chunk's data: its CRC.
std::uint64_t CrcSize(const ON_3DM_BIG_CHUNK& c)
{
    return c.m_do_crc32 ? 4 : c.m_do_crc16 ? 2 : 0;
}

// Progressive reads: never allocate far ahead of the bytes actually present.
constexpr size_t kReadStep = 1u << 20;

// Objects nest inside objects (polycurve segments, surface curves); real files stay far below this.
constexpr size_t kMaxChunkDepth = 256;

}  // namespace

ON_BinaryArchive::ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode)
{
    // Outside a 3dm file the version-4 layouts are written, with 4-byte chunk lengths.
    if (mode == ON::read || mode == ON::write || mode == ON::readwrite) {
        m_3dm_version = 4;
        m_3dm_opennurbs_version = kWriterOpenNURBSVersion;
    }
    if (mode == ON::write3dm) m_3dm_opennurbs_version = kWriterOpenNURBSVersion;
}

ON_BinaryArchive::~ON_BinaryArchive() = default;

bool ON_BinaryArchive::LoadUserDataApplication(ON_UUID)
{
    return false;
}

std::uint64_t ON_BinaryArchive::StreamLength() const
{
    return std::numeric_limits<std::uint64_t>::max();
}

bool ON_BinaryArchive::ReadMode() const
{
    return m_mode == ON::read || m_mode == ON::read3dm || m_mode == ON::readwrite;
}

bool ON_BinaryArchive::WriteMode() const
{
    return m_mode == ON::write || m_mode == ON::write3dm || m_mode == ON::readwrite;
}

void ON_BinaryArchive::SetArchive3dmVersion(int version)
{
    m_3dm_version = version;
}

void ON_BinaryArchive::ReportError(const char* format, ...)
{
    ++m_critical_error_count;
    if (!m_error_log) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_error_log->Print("ERROR: %s (at byte %llu)\n", text, static_cast<unsigned long long>(m_position));
}

void ON_BinaryArchive::SyncPosition()
{
    if (m_chunk.empty() || !m_bPositionKnown) {
        m_position = CurrentPosition();
        m_bPositionKnown = true;
    }
}

bool ON_BinaryArchive::Seek(std::uint64_t position)
{
    if (!SeekFromStart(position)) {
        m_bPositionKnown = false;
        return false;
    }
    m_position = position;
    m_bPositionKnown = true;
    return true;
}

std::uint64_t ON_BinaryArchive::BytesLeftInChunk() const
{
    if (m_chunk.empty()) {
        // Outside every chunk, the rest of the stream bounds what can still be read.
        const std::uint64_t length = StreamLength();
        if (length == std::numeric_limits<std::uint64_t>::max() || !ReadMode()) return length;
        const std::uint64_t position = m_bPositionKnown ? m_position : CurrentPosition();
        return position < length ? length - position : 0;
    }
    const ON_3DM_BIG_CHUNK& c = m_chunk.back();
    if (!c.m_bLongChunk) return 0;
    const std::uint64_t end = c.m_end_offset - CrcSize(c);
    return m_position < end ? end - m_position : 0;
}

bool ON_BinaryArchive::ReadRaw(size_t count, void* buffer)
{
    if (count == 0) return true;
    if (m_bReadFailed) return false;
    if (!ReadMode()) {
        m_bReadFailed = true;
        return false;
    }
    if (!m_bPositionKnown) SyncPosition();
    if (!m_chunk.empty()) {
        const ON_3DM_BIG_CHUNK& c = m_chunk.back();
        if (!c.m_bLongChunk || m_position + count > c.m_end_offset || m_position + count < m_position) {
            ReportError("read of %zu bytes passes the end of chunk %08X", count, c.m_typecode);
            m_bReadFailed = true;
            return false;
        }
    }
    const size_t n = Read(count, buffer);
    m_position += n;
    if (n != count) {
        if (m_error_log) m_error_log->Print("ERROR: the file ends in the middle of the data\n");
        ++m_critical_error_count;
        m_bReadFailed = true;
        return false;
    }
    return true;
}

bool ON_BinaryArchive::ReadByte(size_t count, void* buffer)
{
    // Data never reaches into the CRC that closes its chunk.
    if (count > 0 && !m_chunk.empty() && m_bPositionKnown && CrcSize(m_chunk.back()) > 0 &&
        BytesLeftInChunk() < count) {
        ReportError("read of %zu bytes passes the data of chunk %08X", count, m_chunk.back().m_typecode);
        m_bReadFailed = true;
        return false;
    }
    if (!ReadRaw(count, buffer)) return false;
    if (!m_chunk.empty()) {
        ON_3DM_BIG_CHUNK& c = m_chunk.back();
        if (c.m_do_crc32 && !c.m_crc_suspended) c.m_crc32 = ON_CRC32(c.m_crc32, count, buffer);
        if (c.m_do_crc16) c.m_crc16 = ON_CRC16(c.m_crc16, count, buffer);
    }
    return true;
}

bool ON_BinaryArchive::WriteRaw(size_t count, const void* buffer)
{
    if (count == 0) return true;
    if (m_bWriteFailed) return false;
    if (!WriteMode()) {
        m_bWriteFailed = true;
        return false;
    }
    if (!m_bPositionKnown) SyncPosition();
    const size_t n = Write(count, buffer);
    m_position += n;
    if (n != count) {
        if (m_error_log) m_error_log->Print("ERROR: writing %zu bytes failed\n", count);
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

bool ON_BinaryArchive::WriteByte(size_t count, const void* buffer)
{
    if (!WriteRaw(count, buffer)) return false;
    if (!m_chunk.empty()) {
        ON_3DM_BIG_CHUNK& c = m_chunk.back();
        if (c.m_do_crc32 && !c.m_crc_suspended) c.m_crc32 = ON_CRC32(c.m_crc32, count, buffer);
    }
    return true;
}

// Scalars. The format and the host are both little-endian.
static_assert(sizeof(int) == 4 && sizeof(short) == 2 && sizeof(double) == 8 && sizeof(float) == 4);

bool ON_BinaryArchive::ReadChar(size_t count, char* p)
{
    return ReadByte(count, p);
}
bool ON_BinaryArchive::ReadChar(size_t count, unsigned char* p)
{
    return ReadByte(count, p);
}
bool ON_BinaryArchive::ReadChar(char* p)
{
    return ReadByte(1, p);
}
bool ON_BinaryArchive::ReadChar(unsigned char* p)
{
    return ReadByte(1, p);
}
bool ON_BinaryArchive::ReadBool(bool* p)
{
    unsigned char c = 0;
    if (!ReadByte(1, &c)) return false;
    if (c > 1 && m_3dm_opennurbs_version >= kStrictBoolVersion) {
        ReportError("bool value %u", c);
        return false;
    }
    *p = c != 0;
    return true;
}
bool ON_BinaryArchive::ReadShort(size_t count, short* p)
{
    return ReadByte(count * 2, p);
}
bool ON_BinaryArchive::ReadShort(short* p)
{
    return ReadByte(2, p);
}
bool ON_BinaryArchive::ReadShort(unsigned short* p)
{
    return ReadByte(2, p);
}
bool ON_BinaryArchive::ReadInt(size_t count, int* p)
{
    return ReadByte(count * 4, p);
}
bool ON_BinaryArchive::ReadInt(int* p)
{
    return ReadByte(4, p);
}
bool ON_BinaryArchive::ReadInt(unsigned int* p)
{
    return ReadByte(4, p);
}
bool ON_BinaryArchive::ReadInt32(size_t count, std::int32_t* p)
{
    return ReadByte(count * 4, p);
}
bool ON_BinaryArchive::ReadLong(long* p)
{
    std::int32_t i = 0;
    if (!ReadByte(4, &i)) return false;
    *p = i;
    return true;
}
bool ON_BinaryArchive::ReadBigInt(std::int64_t* p)
{
    return ReadByte(8, p);
}
bool ON_BinaryArchive::ReadBigInt(std::uint64_t* p)
{
    return ReadByte(8, p);
}
bool ON_BinaryArchive::ReadSize(size_t* p)
{
    std::uint32_t u = 0;
    if (!ReadByte(4, &u)) return false;
    *p = u;
    return true;
}
bool ON_BinaryArchive::ReadBigSize(size_t* p)
{
    std::uint64_t u = 0;
    if (!ReadByte(8, &u)) return false;
    *p = static_cast<size_t>(u);
    return true;
}
bool ON_BinaryArchive::ReadFloat(size_t count, float* p)
{
    return ReadByte(count * 4, p);
}
bool ON_BinaryArchive::ReadFloat(float* p)
{
    return ReadByte(4, p);
}
bool ON_BinaryArchive::ReadDouble(size_t count, double* p)
{
    return ReadByte(count * 8, p);
}
bool ON_BinaryArchive::ReadDouble(double* p)
{
    return ReadByte(8, p);
}

bool ON_BinaryArchive::WriteChar(size_t count, const char* p)
{
    return WriteByte(count, p);
}
bool ON_BinaryArchive::WriteChar(size_t count, const unsigned char* p)
{
    return WriteByte(count, p);
}
bool ON_BinaryArchive::WriteChar(char c)
{
    return WriteByte(1, &c);
}
bool ON_BinaryArchive::WriteChar(unsigned char c)
{
    return WriteByte(1, &c);
}
bool ON_BinaryArchive::WriteBool(bool b)
{
    const unsigned char c = b ? 1 : 0;
    return WriteByte(1, &c);
}
bool ON_BinaryArchive::WriteShort(size_t count, const short* p)
{
    return WriteByte(count * 2, p);
}
bool ON_BinaryArchive::WriteShort(short s)
{
    return WriteByte(2, &s);
}
bool ON_BinaryArchive::WriteShort(unsigned short s)
{
    return WriteByte(2, &s);
}
bool ON_BinaryArchive::WriteInt(size_t count, const int* p)
{
    return WriteByte(count * 4, p);
}
bool ON_BinaryArchive::WriteInt(int i)
{
    return WriteByte(4, &i);
}
bool ON_BinaryArchive::WriteInt(unsigned int i)
{
    return WriteByte(4, &i);
}
bool ON_BinaryArchive::WriteInt32(size_t count, const std::int32_t* p)
{
    return WriteByte(count * 4, p);
}
bool ON_BinaryArchive::WriteLong(long l)
{
    const std::int32_t i = static_cast<std::int32_t>(l);
    return WriteByte(4, &i);
}
bool ON_BinaryArchive::WriteBigInt(std::int64_t i)
{
    return WriteByte(8, &i);
}
bool ON_BinaryArchive::WriteBigInt(std::uint64_t i)
{
    return WriteByte(8, &i);
}
bool ON_BinaryArchive::WriteSize(size_t s)
{
    if (s > 0xFFFFFFFFu) {
        ReportError("size %zu does not fit 4 bytes", s);
        return false;
    }
    const std::uint32_t u = static_cast<std::uint32_t>(s);
    return WriteByte(4, &u);
}
bool ON_BinaryArchive::WriteBigSize(size_t s)
{
    const std::uint64_t u = s;
    return WriteByte(8, &u);
}
bool ON_BinaryArchive::WriteFloat(size_t count, const float* p)
{
    return WriteByte(count * 4, p);
}
bool ON_BinaryArchive::WriteFloat(float f)
{
    return WriteByte(4, &f);
}
bool ON_BinaryArchive::WriteDouble(size_t count, const double* p)
{
    return WriteByte(count * 8, p);
}
bool ON_BinaryArchive::WriteDouble(double d)
{
    return WriteByte(8, &d);
}

bool ON_BinaryArchive::ReadUuid(ON_UUID& uuid)
{
    return ReadInt(&uuid.Data1) && ReadShort(&uuid.Data2) && ReadShort(&uuid.Data3) && ReadByte(8, uuid.Data4);
}

bool ON_BinaryArchive::WriteUuid(const ON_UUID& uuid)
{
    return WriteInt(uuid.Data1) && WriteShort(uuid.Data2) && WriteShort(uuid.Data3) && WriteByte(8, uuid.Data4);
}

bool ON_BinaryArchive::ReadTime(struct tm& t)
{
    int v[8] = {};
    if (!ReadInt(8, v)) return false;
    t = {};
    t.tm_sec = v[0];
    t.tm_min = v[1];
    t.tm_hour = v[2];
    t.tm_mday = v[3];
    t.tm_mon = v[4];
    t.tm_year = v[5];
    t.tm_wday = v[6];
    t.tm_yday = v[7];
    if (t.tm_sec < 0 || t.tm_sec > 60 || t.tm_min < 0 || t.tm_min > 60 || t.tm_hour < 0 || t.tm_hour > 24 ||
        t.tm_mday < 0 || t.tm_mday > 31 || t.tm_mon < 0 || t.tm_mon > 12 || t.tm_wday < 0 || t.tm_wday > 7 ||
        t.tm_yday < 0 || t.tm_yday > 366) {
        ReportError("time stamp out of range");
        return false;
    }
    return true;
}

bool ON_BinaryArchive::WriteTime(const struct tm& t)
{
    const int v[8] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday};
    return WriteInt(8, v);
}

// Strings.

bool ON_BinaryArchive::ReadStringSize(size_t* count)
{
    std::uint32_t n = 0;
    if (!ReadByte(4, &n)) return false;
    if (n & 0x0F000000u) {
        ReportError("string length %u is corrupt", n);
        return false;
    }
    *count = n;
    return true;
}

template <class Unit>
static bool ReadUnits(ON_BinaryArchive& ar, size_t n, std::basic_string<Unit>& units)
{
    // Bounded by the data left, and read in steps so that a wrong count allocates no more than is there.
    if (static_cast<std::uint64_t>(n) * sizeof(Unit) > ar.BytesLeftInChunk()) {
        ar.ReportError("string of %zu units is longer than the data left", n);
        return false;
    }
    units.clear();
    while (units.size() < n) {
        const size_t step = std::min(n - units.size(), kReadStep);
        const size_t old = units.size();
        units.resize(old + step);
        if (!ar.ReadByte(step * sizeof(Unit), units.data() + old)) return false;
    }
    return true;
}

bool ON_BinaryArchive::ReadString(std::wstring& s)
{
    s.clear();
    size_t n = 0;
    if (!ReadStringSize(&n)) return false;
    if (n == 0) return true;
    std::u16string units;
    if (!ReadUnits(*this, n, units)) return false;
    // UTF-16 to UTF-32; the terminator and anything after an embedded NUL at the end are dropped.
    while (!units.empty() && units.back() == 0) units.pop_back();
    s.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        s.push_back(static_cast<wchar_t>(c));
    }
    return true;
}

bool ON_BinaryArchive::WriteString(const std::wstring& s)
{
    std::u16string units;
    units.reserve(s.size() + 1);
    for (wchar_t w : s) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
        }
    }
    if (units.empty()) return WriteInt(0u);
    units.push_back(0);
    return WriteSize(units.size()) && WriteByte(units.size() * 2, units.data());
}

bool ON_BinaryArchive::ReadString(std::string& s)
{
    s.clear();
    size_t n = 0;
    if (!ReadStringSize(&n)) return false;
    if (n == 0) return true;
    if (!ReadUnits(*this, n, s)) return false;
    while (!s.empty() && s.back() == 0) s.pop_back();
    return true;
}

bool ON_BinaryArchive::WriteString(const std::string& s)
{
    if (s.empty()) return WriteInt(0u);
    return WriteSize(s.size() + 1) && WriteByte(s.size() + 1, s.c_str());
}

// Chunks.

bool ON_BinaryArchive::ReadChunkHeader(std::uint32_t* typecode, std::int64_t* value, bool bPeek)
{
    if (!m_bPositionKnown || m_chunk.empty()) SyncPosition();
    const std::uint64_t start = m_position;
    std::uint32_t tc = 0;
    std::int64_t v = 0;
    bool ok = ReadRaw(4, &tc);
    if (ok) {
        if (SizeofChunkLength() == 8) {
            ok = ReadRaw(8, &v);
        } else {
            std::uint32_t u = 0;
            ok = ReadRaw(4, &u);
            const bool is_short = (tc & TCODE_SHORT) != 0;
            v = (is_short && !IsUnsignedShortChunk(tc)) ? static_cast<std::int64_t>(static_cast<std::int32_t>(u))
                                                        : static_cast<std::int64_t>(u);
        }
    }
    if (bPeek) {
        // A failed peek at the end of the data is not an error.
        const bool failed = m_bReadFailed;
        m_bReadFailed = false;
        if (!Seek(start)) return false;
        if (failed) return false;
    }
    if (!ok) return false;
    *typecode = tc;
    *value = v;
    return true;
}

bool ON_BinaryArchive::BeginRead3dmBigChunk(unsigned int* typecode, std::int64_t* value)
{
    std::uint32_t tc = 0;
    std::int64_t v = 0;
    if (typecode) *typecode = 0;
    if (value) *value = 0;
    if (m_chunk.size() >= kMaxChunkDepth) {
        ReportError("chunks nested more than %zu deep", kMaxChunkDepth);
        m_bReadFailed = true;
        return false;
    }
    if (!ReadChunkHeader(&tc, &v, false)) return false;
    ON_3DM_BIG_CHUNK c;
    c.m_typecode = tc;
    c.m_big_value = v;
    c.m_start_offset = m_position;
    c.m_bLongChunk = (tc & TCODE_SHORT) == 0 && v >= 0;
    c.m_end_offset = c.m_bLongChunk ? m_position + static_cast<std::uint64_t>(v) : m_position;
    c.m_do_crc32 = c.m_bLongChunk && (tc & TCODE_CRC) != 0 && m_3dm_version >= 2;
    c.m_do_crc16 = c.m_bLongChunk && m_3dm_version == 1 && HasCrc16(tc);
    c.m_crc16 = 1;
    if (c.m_bLongChunk) {
        if (m_chunk.empty() && ReadMode()) {
            const std::uint64_t stream_end = StreamLength();
            if (c.m_end_offset > stream_end || c.m_end_offset < c.m_start_offset) {
                ReportError("chunk %08X of %lld bytes is longer than the rest of the file", tc,
                            static_cast<long long>(v));
                m_bReadFailed = true;
                return false;
            }
        }
        if (!m_chunk.empty()) {
            const ON_3DM_BIG_CHUNK& parent = m_chunk.back();
            const std::uint64_t parent_end = parent.m_end_offset - CrcSize(parent);
            if (c.m_end_offset > parent_end || c.m_end_offset < c.m_start_offset) {
                ReportError("chunk %08X of %lld bytes is longer than the chunk %08X around it", tc,
                            static_cast<long long>(v), parent.m_typecode);
                m_bReadFailed = true;
                return false;
            }
        }
        if (static_cast<std::uint64_t>(v) < CrcSize(c)) {
            ReportError("chunk %08X is too short for its CRC", tc);
            m_bReadFailed = true;
            return false;
        }
    }
    m_chunk.push_back(c);
    if (typecode) *typecode = tc;
    if (value) *value = v;
    return true;
}

bool ON_BinaryArchive::BeginRead3dmChunk(unsigned int* typecode, int* value)
{
    std::int64_t v = 0;
    if (!BeginRead3dmBigChunk(typecode, &v)) return false;
    if (value) *value = static_cast<int>(v);
    return true;
}

bool ON_BinaryArchive::BeginRead3dmChunk(unsigned int expected_tcode, int* major_version, int* minor_version)
{
    unsigned int tc = 0;
    std::int64_t v = 0;
    if (major_version) *major_version = 0;
    if (minor_version) *minor_version = 0;
    if (!BeginRead3dmBigChunk(&tc, &v)) return false;
    int major = 0, minor = 0;
    bool ok = tc == expected_tcode && m_chunk.back().m_bLongChunk && v >= 8;
    if (!ok) {
        ReportError("expected chunk %08X, found %08X", expected_tcode, tc);
    } else {
        ok = ReadInt(&major) && ReadInt(&minor);
        if (ok && (major < 1 || minor < 0)) {
            ReportError("chunk %08X has version %d.%d", tc, major, minor);
            ok = false;
        }
    }
    if (!ok) {
        EndRead3dmChunk(true);
        return false;
    }
    if (major_version) *major_version = major;
    if (minor_version) *minor_version = minor;
    return true;
}

bool ON_BinaryArchive::EndRead3dmChunk(bool bSupressPartiallyReadChunkWarning)
{
    if (m_chunk.empty()) {
        ReportError("chunk end without a chunk");
        return false;
    }
    ON_3DM_BIG_CHUNK c = m_chunk.back();
    bool ok = true;
    if (c.m_bLongChunk) {
        if (c.m_do_crc32 && m_position + 4 == c.m_end_offset && !m_bReadFailed) {
            // Checked only when every data byte was read.
            std::uint32_t stored = 0;
            if (ReadRaw(4, &stored)) {
                if (stored != c.m_crc32) {
                    ++m_bad_crc_count;
                    if (m_error_log)
                        m_error_log->Print("ERROR: bad CRC in chunk %08X (at byte %llu)\n", c.m_typecode,
                                           static_cast<unsigned long long>(c.m_start_offset));
                }
            }
        }
        if (c.m_do_crc16 && m_position + 2 == c.m_end_offset && !m_bReadFailed) {
            // Run over the stored CRC, the remainder of sound data is 0.
            unsigned char stored[2] = {};
            if (ReadRaw(2, stored) && ON_CRC16(c.m_crc16, 2, stored) != 0) {
                ++m_bad_crc_count;
                if (m_error_log)
                    m_error_log->Print("ERROR: bad CRC in chunk %08X (at byte %llu)\n", c.m_typecode,
                                       static_cast<unsigned long long>(c.m_start_offset));
            }
        }
        (void)bSupressPartiallyReadChunkWarning;
        if (m_position != c.m_end_offset || !m_bPositionKnown) {
            if (m_position > c.m_end_offset && m_bPositionKnown) {
                ReportError("read past the end of chunk %08X", c.m_typecode);
                ok = false;
            }
            // Newer minor versions append fields: the rest of the chunk is skipped.
            m_bReadFailed = false;
            if (!Seek(c.m_end_offset)) {
                ReportError("cannot seek to the end of chunk %08X", c.m_typecode);
                m_bReadFailed = true;
                ok = false;
            }
        }
    }
    m_chunk.pop_back();
    return ok;
}

bool ON_BinaryArchive::PeekAt3dmBigChunkType(unsigned int* typecode, std::int64_t* value)
{
    std::uint32_t tc = 0;
    std::int64_t v = 0;
    if (typecode) *typecode = 0;
    if (value) *value = 0;
    if (!m_chunk.empty() && m_position >= m_chunk.back().m_end_offset) return false;
    if (!ReadChunkHeader(&tc, &v, true)) return false;
    if (typecode) *typecode = tc;
    if (value) *value = v;
    return true;
}

bool ON_BinaryArchive::PeekAt3dmChunkType(unsigned int* typecode, int* value)
{
    std::int64_t v = 0;
    if (!PeekAt3dmBigChunkType(typecode, &v)) return false;
    if (value) *value = static_cast<int>(v);
    return true;
}

bool ON_BinaryArchive::SkipChunk(unsigned int* typecode)
{
    unsigned int tc = 0;
    std::int64_t v = 0;
    if (!BeginRead3dmBigChunk(&tc, &v)) return false;
    if (typecode) *typecode = tc;
    return EndRead3dmChunk(true);
}

bool ON_BinaryArchive::WriteChunkValue(std::uint32_t typecode, std::int64_t value)
{
    if (SizeofChunkLength() == 8) return WriteRaw(4, &typecode) && WriteRaw(8, &value);
    const bool is_short = (typecode & TCODE_SHORT) != 0;
    if (is_short && !IsUnsignedShortChunk(typecode) &&
        (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())) {
        ReportError("chunk value %lld does not fit 4 bytes", static_cast<long long>(value));
        return false;
    }
    if ((!is_short || IsUnsignedShortChunk(typecode)) && (value < 0 || value > 0xFFFFFFFFll)) {
        ReportError("chunk value %lld does not fit 4 bytes", static_cast<long long>(value));
        return false;
    }
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    return WriteRaw(4, &typecode) && WriteRaw(4, &u);
}

bool ON_BinaryArchive::BeginWrite3dmBigChunk(unsigned int typecode, std::int64_t value)
{
    if (!WriteMode()) return false;
    if (m_chunk.empty() || !m_bPositionKnown) SyncPosition();
    ON_3DM_BIG_CHUNK c;
    c.m_typecode = typecode;
    c.m_bLongChunk = (typecode & TCODE_SHORT) == 0;
    c.m_do_crc32 = c.m_bLongChunk && (typecode & TCODE_CRC) != 0 && m_3dm_version >= 2;
    // For a long chunk, the start offset is the length field, patched by EndWrite3dmChunk.
    c.m_start_offset = m_position + 4;
    c.m_big_value = c.m_bLongChunk ? 0 : value;
    if (!WriteChunkValue(typecode, c.m_big_value)) return false;
    m_chunk.push_back(c);
    return true;
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned int typecode, int value)
{
    return BeginWrite3dmBigChunk(typecode, value);
}

bool ON_BinaryArchive::BeginWrite3dmChunk(unsigned int typecode, int major_version, int minor_version)
{
    if (!BeginWrite3dmBigChunk(typecode, 0)) return false;
    return WriteInt(major_version) && WriteInt(minor_version);
}

bool ON_BinaryArchive::EndWrite3dmChunk()
{
    if (m_chunk.empty()) {
        ReportError("chunk end without a chunk");
        return false;
    }
    ON_3DM_BIG_CHUNK c = m_chunk.back();
    m_chunk.pop_back();
    if (!c.m_bLongChunk) return !m_bWriteFailed;
    if (c.m_do_crc32 && !WriteRaw(4, &c.m_crc32)) return false;
    const std::uint64_t end = m_position;
    const std::uint64_t data_start = c.m_start_offset + SizeofChunkLength();
    const std::int64_t length = static_cast<std::int64_t>(end - data_start);
    if (SizeofChunkLength() == 4 && length > 0xFFFFFFFFll) {
        ReportError("chunk %08X is larger than 4 GB", c.m_typecode);
        m_bWriteFailed = true;
        return false;
    }
    if (!Seek(c.m_start_offset)) {
        m_bWriteFailed = true;
        return false;
    }
    bool ok;
    if (SizeofChunkLength() == 8) {
        ok = WriteRaw(8, &length);
    } else {
        const std::uint32_t u = static_cast<std::uint32_t>(length);
        ok = WriteRaw(4, &u);
    }
    if (!ok || !Seek(end)) {
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

bool ON_BinaryArchive::BeginRead3dmAnonymousChunk(int* version)
{
    int major = 0, minor = 0;
    if (!BeginRead3dmChunk(TCODE_ANONYMOUS_CHUNK, &major, &minor)) return false;
    if (major != 1) {
        ReportError("anonymous chunk of version %d.%d", major, minor);
        EndRead3dmChunk(true);
        return false;
    }
    if (version) *version = minor;
    return true;
}

bool ON_BinaryArchive::BeginWrite3dmAnonymousChunk(int version)
{
    return BeginWrite3dmChunk(TCODE_ANONYMOUS_CHUNK, 1, version);
}

bool ON_BinaryArchive::Read3dmChunkVersion(int* major_version, int* minor_version)
{
    unsigned char c = 0;
    if (!ReadChar(&c)) return false;
    if (major_version) *major_version = c >> 4;
    if (minor_version) *minor_version = c & 0x0F;
    return true;
}

bool ON_BinaryArchive::Write3dmChunkVersion(int major_version, int minor_version)
{
    if (major_version < 0 || major_version > 15 || minor_version < 0 || minor_version > 15) return false;
    return WriteChar(static_cast<unsigned char>(major_version * 16 + minor_version));
}

// The 3dm sections that frame a file.

bool ON_BinaryArchive::Read3dmStartSection(int* version, std::string& comment)
{
    if (version) *version = 0;
    comment.clear();
    SyncPosition();
    char header[33] = {};
    if (!ReadRaw(32, header)) {
        ReportError("the file is shorter than a 3dm header");
        return false;
    }
    if (std::memcmp(header, "3D Geometry File Format ", 24) != 0) {
        ReportError("the file does not start with a 3dm header");
        return false;
    }
    if (header[31] == 'X') header[31] = '2';
    int i = 24;
    while (i < 32 && header[i] == ' ') ++i;
    if (i == 32) {
        ReportError("the 3dm header holds no version");
        return false;
    }
    long long v = 0;
    for (; i < 32; ++i) {
        if (header[i] < '0' || header[i] > '9') {
            ReportError("the 3dm header version is not a number");
            return false;
        }
        v = v * 10 + (header[i] - '0');
    }
    if (v <= 0) {
        ReportError("the 3dm header version is %lld", v);
        return false;
    }
    if (version) *version = v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
    // Refused before any length in the file is used: 80 and newer are beyond this reader, and other numbers are
    // not written by openNURBS.
    if (v >= 80) {
        ReportError("3dm archive version %lld is newer than this reader", v);
        return false;
    }
    if (!(v >= 1 && v <= 5) && !(v == 50 || v == 60 || v == 70)) {
        ReportError("3dm archive version %lld is not a version openNURBS writes", v);
        return false;
    }
    m_3dm_version = static_cast<int>(v);
    m_3dm_opennurbs_version = 0;

    unsigned int tc = 0;
    std::int64_t length = 0;
    if (!BeginRead3dmBigChunk(&tc, &length)) return false;
    if (tc != TCODE_COMMENTBLOCK) {
        ReportError("the 3dm header is not followed by a start section");
        EndRead3dmChunk(true);
        return false;
    }
    std::string text;
    const bool ok = ReadUnits(*this, static_cast<size_t>(m_chunk.back().m_end_offset - m_position), text);
    if (!EndRead3dmChunk() || !ok) return false;
    while (!text.empty() && (text.back() == 0 || text.back() == 0x1A)) text.pop_back();
    comment = std::move(text);
    if (m_3dm_version == 1) {
        // Some writers put a version-2 body under a version-1 header: a table after the start section tells.
        unsigned int next = 0;
        std::int64_t next_value = 0;
        if (BytesLeftInChunk() >= 8 && PeekAt3dmBigChunkType(&next, &next_value) &&
            (next & 0xFFFF0000u) == TCODE_TABLE) {
            m_3dm_version = 2;
            if (version) *version = 2;
        }
    }
    return true;
}

bool ON_BinaryArchive::Write3dmStartSection(int version, const char* start_section_comment)
{
    if (m_mode != ON::write3dm) {
        ReportError("the start section is written in write3dm mode only");
        return false;
    }
    if (version >= 5 && version < 50) version *= 10;
    if (version < 2 || (version > 4 && (version < 50 || version % 10 != 0))) {
        ReportError("cannot write archive version %d", version);
        return false;
    }
    m_3dm_version = version;
    char header[48];
    std::snprintf(header, sizeof header, "3D Geometry File Format %8d", version % 100000000);
    SyncPosition();
    if (!WriteRaw(32, header)) return false;
    std::string text = start_section_comment ? start_section_comment : "";
    if (text.size() > 0xFFFFFF) {
        ReportError("start section comment is too long");
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof line, " 3DM I/O processor: Kyrandel openNURBS archive (version %u)\n",
                  m_3dm_opennurbs_version);
    text += line;
    text.push_back(0x1A);
    text.push_back(0);
    return BeginWrite3dmChunk(TCODE_COMMENTBLOCK, 0) && WriteByte(text.size(), text.data()) && EndWrite3dmChunk();
}

bool ON_BinaryArchive::Write3dmEndMark()
{
    if (!m_chunk.empty()) {
        ReportError("end mark written inside a chunk");
        return false;
    }
    SyncPosition();
    const std::uint64_t L = SizeofChunkLength();
    const std::uint64_t file_size = m_position + 4 + L + L;
    if (!BeginWrite3dmBigChunk(TCODE_ENDOFFILE, 0)) return false;
    bool ok;
    if (L == 8) {
        ok = WriteBigInt(file_size);
    } else {
        if (file_size > 0xFFFFFFFFull) {
            ReportError("a version-%d archive cannot hold %llu bytes", m_3dm_version,
                        static_cast<unsigned long long>(file_size));
            return false;
        }
        ok = WriteInt(static_cast<unsigned int>(file_size));
    }
    return EndWrite3dmChunk() && ok && Flush();
}

bool ON_BinaryArchive::Read3dmEndMark(size_t* file_length)
{
    if (file_length) *file_length = 0;
    unsigned int tc = 0;
    std::int64_t length = 0;
    if (!BeginRead3dmBigChunk(&tc, &length)) return false;
    bool ok = (tc == TCODE_ENDOFFILE || tc == TCODE_ENDOFFILE_GOO) &&
              length >= static_cast<std::int64_t>(SizeofChunkLength());
    if (ok) {
        std::uint64_t size = 0;
        if (SizeofChunkLength() == 8) {
            ok = ReadBigInt(&size);
        } else {
            unsigned int u = 0;
            ok = ReadInt(&u);
            size = u;
        }
        if (ok && file_length) *file_length = static_cast<size_t>(size);
    } else {
        ReportError("expected the end mark, found chunk %08X", tc);
    }
    return EndRead3dmChunk(true) && ok;
}
