#pragma once
// Binary archives (the 3dm chunk format), text logs, memory buffers and 3dm models.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "opennurbs_core.h"
// After the core: the definitions use its types.
#include "opennurbs_archive_defs.h"

class ON_Object;
class ON_2dPoint;
class ON_3dPoint;
class ON_4dPoint;
class ON_2dVector;
class ON_3dVector;
class ON_Interval;
class ON_BoundingBox;
class ON_Xform;
class ON_Color;
class ON_Line;
class ON_Plane;
class ON_Circle;
class ON_Arc;
class ON_wString;
class ON_String;

// Plain text sink for diagnostics; the default one writes to standard output.
class ON_TextLog {
public:
    ON_TextLog();
    explicit ON_TextLog(FILE* fp);
    explicit ON_TextLog(std::string& text);
    virtual ~ON_TextLog();
    ON_TextLog(const ON_TextLog&) = delete;
    ON_TextLog& operator=(const ON_TextLog&) = delete;

    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintString(const char* text);
    void PushIndent();
    void PopIndent();
    int IndentSize() const { return m_indent; }

protected:
    virtual void AppendText(const char* text);

private:
    FILE* m_fp = nullptr;
    std::string* m_text = nullptr;
    int m_indent = 0;
    bool m_bAtLineStart = true;
};

// The position of one open chunk; the archive keeps a stack of them.
struct ON_3DM_BIG_CHUNK {
    std::uint64_t m_start_offset = 0;  // first data byte
    std::uint64_t m_end_offset = 0;    // one past the last data byte (the CRC included)
    std::int64_t m_big_value = 0;      // length of a long chunk, value of a short one
    std::uint32_t m_typecode = 0;
    std::uint32_t m_crc32 = 0;  // running CRC of the bytes read or written directly in this chunk
    std::uint16_t m_crc16 = 0;  // the same for the 2-byte CRC of version-1 chunks
    bool m_bLongChunk = false;
    bool m_do_crc32 = false;
    bool m_do_crc16 = false;
    bool m_crc_suspended = false;
};

// Reads and writes the little-endian primitives, the chunk tree and objects of the 3dm format. A derived class
// supplies the byte stream through the pure virtual functions.
class ON_BinaryArchive {
public:
    explicit ON_BinaryArchive(ON::archive_mode mode);
    virtual ~ON_BinaryArchive();
    ON_BinaryArchive(const ON_BinaryArchive&) = delete;
    ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

    // The stream.
    virtual std::uint64_t CurrentPosition() const = 0;
    virtual bool SeekFromCurrentPosition(std::int64_t offset) = 0;
    virtual bool SeekFromStart(std::uint64_t offset) = 0;
    virtual bool AtEnd() const = 0;
    // Bytes in the whole stream, when the stream can tell; chunks outside any other chunk are bounded by it.
    virtual std::uint64_t StreamLength() const;

protected:
    virtual size_t Read(size_t count, void* buffer) = 0;
    virtual size_t Write(size_t count, const void* buffer) = 0;
    virtual bool Flush() = 0;

public:
    // Where user data of a plug-in that is not loaded is asked for; nothing is loaded here.
    virtual bool LoadUserDataApplication(ON_UUID application_id);

    ON::archive_mode Mode() const { return m_mode; }
    bool ReadMode() const;
    bool WriteMode() const;
    // Archive version of the 3dm file being read or written (2, 3, 4, 50, ...); 4 in the plain modes.
    int Archive3dmVersion() const { return m_3dm_version; }
    // openNURBS version number (YYYYMMDDn) of the writer of the file being read, or of this writer.
    unsigned int ArchiveOpenNURBSVersion() const { return m_3dm_opennurbs_version; }
    void SetArchive3dmVersion(int version);
    void SetArchiveOpenNURBSVersion(unsigned int version) { m_3dm_opennurbs_version = version; }
    // 4 below version 50, 8 from 50 on.
    size_t SizeofChunkLength() const { return m_3dm_version >= 50 ? 8 : 4; }

    // Error state: a read or write failed, or data was found corrupt.
    bool ReadFailed() const { return m_bReadFailed; }
    bool WriteFailed() const { return m_bWriteFailed; }
    int BadCRCCount() const { return m_bad_crc_count; }
    int CriticalErrorCount() const { return m_critical_error_count; }
    void SetErrorLog(ON_TextLog* log) { m_error_log = log; }
    ON_TextLog* ErrorLog() const { return m_error_log; }
    // Records a problem with the data (not with the stream) and reports it in the error log.
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Raw bytes and scalars.
    bool ReadByte(size_t count, void* buffer);
    bool WriteByte(size_t count, const void* buffer);
    bool ReadChar(size_t count, char* p);
    bool ReadChar(size_t count, unsigned char* p);
    bool ReadChar(char* p);
    bool ReadChar(unsigned char* p);
    bool ReadBool(bool* p);
    bool ReadShort(size_t count, short* p);
    bool ReadShort(short* p);
    bool ReadShort(unsigned short* p);
    bool ReadInt(size_t count, int* p);
    bool ReadInt(int* p);
    bool ReadInt(unsigned int* p);
    bool ReadInt32(size_t count, std::int32_t* p);
    bool ReadLong(long* p);  // 4 bytes on disk
    bool ReadBigInt(std::int64_t* p);
    bool ReadBigInt(std::uint64_t* p);
    bool ReadSize(size_t* p);  // 4 bytes on disk
    bool ReadBigSize(size_t* p);
    bool ReadFloat(size_t count, float* p);
    bool ReadFloat(float* p);
    bool ReadDouble(size_t count, double* p);
    bool ReadDouble(double* p);

    bool WriteChar(size_t count, const char* p);
    bool WriteChar(size_t count, const unsigned char* p);
    bool WriteChar(char c);
    bool WriteChar(unsigned char c);
    bool WriteBool(bool b);
    bool WriteShort(size_t count, const short* p);
    bool WriteShort(short s);
    bool WriteShort(unsigned short s);
    bool WriteInt(size_t count, const int* p);
    bool WriteInt(int i);
    bool WriteInt(unsigned int i);
    bool WriteInt32(size_t count, const std::int32_t* p);
    bool WriteLong(long l);
    bool WriteBigInt(std::int64_t i);
    bool WriteBigInt(std::uint64_t i);
    bool WriteSize(size_t s);
    bool WriteBigSize(size_t s);
    bool WriteFloat(size_t count, const float* p);
    bool WriteFloat(float f);
    bool WriteDouble(size_t count, const double* p);
    bool WriteDouble(double d);

    // Values.
    bool ReadUuid(ON_UUID& uuid);
    bool WriteUuid(const ON_UUID& uuid);
    bool ReadColor(ON_Color& color);
    bool WriteColor(const ON_Color& color);
    bool ReadPoint(ON_2dPoint& p);
    bool ReadPoint(ON_3dPoint& p);
    bool ReadPoint(ON_4dPoint& p);
    bool ReadVector(ON_2dVector& v);
    bool ReadVector(ON_3dVector& v);
    bool WritePoint(const ON_2dPoint& p);
    bool WritePoint(const ON_3dPoint& p);
    bool WritePoint(const ON_4dPoint& p);
    bool WriteVector(const ON_2dVector& v);
    bool WriteVector(const ON_3dVector& v);
    bool ReadInterval(ON_Interval& i);
    bool WriteInterval(const ON_Interval& i);
    bool ReadBoundingBox(ON_BoundingBox& b);
    bool WriteBoundingBox(const ON_BoundingBox& b);
    bool ReadXform(ON_Xform& x);
    bool WriteXform(const ON_Xform& x);
    bool ReadLine(ON_Line& l);
    bool WriteLine(const ON_Line& l);
    bool ReadPlane(ON_Plane& p);
    bool WritePlane(const ON_Plane& p);
    bool ReadCircle(ON_Circle& c);
    bool WriteCircle(const ON_Circle& c);
    bool ReadArc(ON_Arc& a);
    bool WriteArc(const ON_Arc& a);

    // Strings: UTF-16 code units with their terminator on disk.
    bool ReadStringSize(size_t* count);
    bool ReadString(std::wstring& s);
    bool WriteString(const std::wstring& s);
    bool ReadString(std::string& s);  // 8-bit string
    bool WriteString(const std::string& s);
    bool ReadString(ON_wString& s);
    bool WriteString(const ON_wString& s);
    bool ReadString(ON_String& s);
    bool WriteString(const ON_String& s);
    bool ReadWideString(std::wstring& s) { return ReadString(s); }
    bool WriteWideString(const std::wstring& s) { return WriteString(s); }

    // Arrays: an int count, then the elements. A count beyond the bytes left in the chunk fails without allocating.
    template <class T>
    bool ReadArray(std::vector<T>& a);
    template <class T>
    bool WriteArray(const std::vector<T>& a);
    template <class T>
    bool WriteArray(int count, const T* a);
    template <class T>
    bool ReadArray(ON_SimpleArray<T>& a);
    template <class T>
    bool WriteArray(const ON_SimpleArray<T>& a);

    // The time stamp of a revision history entry: 8 ints of a struct tm.
    bool ReadTime(struct tm& t);
    bool WriteTime(const struct tm& t);

    // zlib-compressed buffers.
    bool ReadCompressedBufferSize(size_t* sizeof_outbuffer);
    bool ReadCompressedBuffer(size_t sizeof_outbuffer, void* outbuffer, int* bFailedCRC);
    bool WriteCompressedBuffer(size_t sizeof_inbuffer, const void* inbuffer);
    void SetUseBufferCompression(bool b) { m_bUseBufferCompression = b; }

    // Chunks.
    bool BeginRead3dmChunk(unsigned int* typecode, int* value);
    bool BeginRead3dmBigChunk(unsigned int* typecode, std::int64_t* value);
    bool BeginRead3dmChunk(unsigned int expected_tcode, int* major_version, int* minor_version);
    bool EndRead3dmChunk(bool bSupressPartiallyReadChunkWarning = false);
    bool BeginWrite3dmChunk(unsigned int typecode, int value);
    bool BeginWrite3dmBigChunk(unsigned int typecode, std::int64_t value);
    bool BeginWrite3dmChunk(unsigned int typecode, int major_version, int minor_version);
    bool EndWrite3dmChunk();
    // An anonymous chunk of version 1.version.
    bool BeginRead3dmAnonymousChunk(int* version);
    bool BeginWrite3dmAnonymousChunk(int version);
    bool PeekAt3dmChunkType(unsigned int* typecode, int* value);
    bool PeekAt3dmBigChunkType(unsigned int* typecode, std::int64_t* value);
    // Reads the next chunk header at this level and skips the chunk, whatever its kind.
    bool SkipChunk(unsigned int* typecode = nullptr);
    // The innermost open chunk, or null.
    const ON_3DM_BIG_CHUNK* Chunk() const { return m_chunk.empty() ? nullptr : &m_chunk.back(); }
    int ChunkDepth() const { return static_cast<int>(m_chunk.size()); }
    // Bytes left in the innermost open chunk before its CRC; outside every chunk, the bytes left in the stream
    // (all of them when the stream cannot tell its length).
    std::uint64_t BytesLeftInChunk() const;

    // A chunk version byte: major*16 + minor.
    bool Read3dmChunkVersion(int* major_version, int* minor_version);
    bool Write3dmChunkVersion(int major_version, int minor_version);

    // Objects: class id, data, user data.
    int ReadObject(ON_Object** ppObject);  // 0 failed, 1 read, 3 class unknown or not stored (skipped)
    int ReadObject(ON_Object& object);
    bool WriteObject(const ON_Object* object);
    bool WriteObject(const ON_Object& object);

    // The 3dm file sections (ONX_Model uses them).
    bool Read3dmStartSection(int* version, std::string& start_section_comment);
    bool Write3dmStartSection(int version, const char* start_section_comment);
    bool Write3dmEndMark();
    bool Read3dmEndMark(size_t* file_length);

    // Byte counting of the stream position kept by the archive (the derived stream's position is authoritative
    // when no chunk is open).
    std::uint64_t Position() const { return m_position; }

private:
    bool ReadRaw(size_t count, void* buffer);
    bool WriteRaw(size_t count, const void* buffer);
    bool ReadChunkHeader(std::uint32_t* typecode, std::int64_t* value, bool bPeek);
    bool WriteChunkValue(std::uint32_t typecode, std::int64_t value);
    bool Seek(std::uint64_t position);

    ON::archive_mode m_mode;
    int m_3dm_version = 0;
    unsigned int m_3dm_opennurbs_version = 0;
    std::uint64_t m_position = 0;
    bool m_bPositionKnown = false;
    bool m_bReadFailed = false;
    bool m_bWriteFailed = false;
    bool m_bUseBufferCompression = true;
    int m_bad_crc_count = 0;
    int m_critical_error_count = 0;
    ON_TextLog* m_error_log = nullptr;
    std::vector<ON_3DM_BIG_CHUNK> m_chunk;

    void SyncPosition();
};

// An archive over a FILE* opened by the caller (ON::OpenFile).
class ON_BinaryFile : public ON_BinaryArchive {
public:
    ON_BinaryFile(ON::archive_mode mode, FILE* fp);
    ~ON_BinaryFile() override;

    std::uint64_t CurrentPosition() const override;
    bool SeekFromCurrentPosition(std::int64_t offset) override;
    bool SeekFromStart(std::uint64_t offset) override;
    bool AtEnd() const override;
    std::uint64_t StreamLength() const override;

protected:
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t count, const void* buffer) override;
    bool Flush() override;

private:
    FILE* m_fp;
};

// A growable, seekable byte buffer in memory.
class ON_Buffer {
public:
    ON_Buffer() = default;
    std::uint64_t Size() const { return m_bytes.size(); }
    std::uint64_t CurrentPosition() const { return m_position; }
    bool Seek(std::int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
    bool SeekFromStart(std::int64_t offset) { return Seek(offset, 0); }
    bool SeekFromCurrentPosition(std::int64_t offset) { return Seek(offset, 1); }
    bool SeekFromEnd(std::int64_t offset) { return Seek(offset, 2); }
    bool AtEnd() const { return m_position >= m_bytes.size(); }
    std::uint64_t Write(std::uint64_t size, const void* buffer);
    std::uint64_t Read(std::uint64_t size, void* buffer);
    void Destroy();
    const unsigned char* Data() const { return m_bytes.data(); }

private:
    std::vector<unsigned char> m_bytes;
    std::uint64_t m_position = 0;
};

// An archive over an ON_Buffer (not owned). A read archive starts at the buffer's first byte.
class ON_BinaryArchiveBuffer : public ON_BinaryArchive {
public:
    ON_BinaryArchiveBuffer(ON::archive_mode mode, ON_Buffer* buffer);
    ~ON_BinaryArchiveBuffer() override;

    std::uint64_t CurrentPosition() const override;
    bool SeekFromCurrentPosition(std::int64_t offset) override;
    bool SeekFromStart(std::uint64_t offset) override;
    bool AtEnd() const override;
    std::uint64_t StreamLength() const override;
    ON_Buffer* Buffer() const { return m_buffer; }

protected:
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t count, const void* buffer) override;
    bool Flush() override;

private:
    ON_Buffer* m_buffer;
};

// CRCs as the 3dm format uses them.
std::uint32_t ON_CRC32(std::uint32_t current_remainder, size_t count, const void* p);
std::uint16_t ON_CRC16(std::uint16_t current_remainder, size_t count, const void* p);

// In this order, each after what it uses: the archive's arrays, the 3dm objects, the model.
// clang-format off
#include "opennurbs_archive_arrays.h"
#include "opennurbs_3dm_objects.h"
#include "opennurbs_3dm_model.h"
// clang-format on
