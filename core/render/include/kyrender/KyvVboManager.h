#pragma once
// Buffer objects and the fixed-function client arrays of one rendering context.
#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ky {

class KyvRenderingContext;
class KyvVboManager;

// The layout of one buffer: its interleaved record (entries in order) and the number of records or indices.
class KyvVboHeader {
public:
    struct Entry {
        unsigned int
            arrayType;  // GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY
        unsigned int dataType;  // GL component type
        unsigned int count;     // components
        bool operator==(const Entry&) const = default;
    };

    KyvVboHeader() = default;
    KyvVboHeader(std::vector<Entry> entries, std::uint64_t elementCount)
        : m_entries(std::move(entries)), m_elementCount(elementCount)
    {
    }

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    std::vector<Entry>& GetEntries() { return m_entries; }
    void AddEntry(unsigned int arrayType, unsigned int dataType, unsigned int count)
    {
        m_entries.push_back({arrayType, dataType, count});
    }
    std::uint64_t GetElementCount() const { return m_elementCount; }
    void SetElementCount(std::uint64_t count) { m_elementCount = count; }

    // Bytes of a component type; "unknown type" for any other.
    static unsigned int GetTypeSize(unsigned int dataType);
    unsigned int GetStride() const;
    // Byte offset of entry `index` in the record.
    unsigned int GetOffset(std::size_t index) const;
    std::uint64_t GetDataSize() const { return static_cast<std::uint64_t>(GetStride()) * m_elementCount; }
    // The first entry of an array type, null when none.
    const Entry* Find(unsigned int arrayType, std::size_t* index = nullptr) const;

    bool operator==(const KyvVboHeader&) const = default;

private:
    std::vector<Entry> m_entries;
    std::uint64_t m_elementCount = 0;
};

// A shared handle of one buffer with its header. Copies share the buffer; the last one queues it for deletion at
// the next frame boundary of the manager (dropped when the manager is gone).
class KyvVboHolder {
public:
    KyvVboHolder() = default;

    bool IsValid() const { return m_handle && *m_handle != 0; }
    unsigned int GetName() const { return m_handle ? *m_handle : 0; }
    const KyvVboHeader& GetHeader() const { return m_header; }
    KyvVboHeader& GetHeader() { return m_header; }
    void SetHeader(const KyvVboHeader& header) { m_header = header; }
    // Copies sharing the buffer, this one included.
    long UseCount() const { return m_handle.use_count(); }
    void Reset() { *this = KyvVboHolder(); }
    // The element buffer of an indexed vertex buffer: the buffer is drawn corner by corner, each corner naming its
    // record (one record serves the corners alike in every attribute). Null: the records are the corners.
    const KyvVboHolder* GetCorners() const { return m_corners.get(); }
    void SetCorners(KyvVboHolder corners) { m_corners = std::make_shared<const KyvVboHolder>(std::move(corners)); }
    // What a draw of the whole buffer visits: its corners, else its records.
    std::uint64_t GetCornerCount() const
    {
        return m_corners ? m_corners->GetHeader().GetElementCount() : m_header.GetElementCount();
    }

private:
    friend class KyvVboManager;
    std::shared_ptr<unsigned int> m_handle;
    KyvVboHeader m_header;
    std::shared_ptr<const KyvVboHolder> m_corners;
};

class KyvVboManager {
public:
    enum Type { Vertex = 0, Normal = 1, Color = 2, TexCoord = 3 };
    static constexpr unsigned int kDisabled = 0xFFFFFFFFu;

    KyvVboManager();
    virtual ~KyvVboManager();
    KyvVboManager(const KyvVboManager&) = delete;
    KyvVboManager& operator=(const KyvVboManager&) = delete;

    // GL_VERSION read as a number is 2.1 or more.
    static bool IsAvailableGLVersion();

    void OnBeginDraw(KyvRenderingContext* context);
    void OnEndDraw(KyvRenderingContext* context);
    bool IsDrawing() const { return m_drawing; }

    KyvVboHolder CreateVbo();
    void SetBufferData(unsigned int name, unsigned int target, long long size, const void* data, unsigned int usage);
    void SetBufferSubData(unsigned int name, unsigned int target, long long offset, long long size, const void* data);
    void GetBufferSubData(unsigned int name, unsigned int target, long long offset, long long size, void* data);

    void SetVertexPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer);
    void SetNormalPointer(unsigned int name, unsigned int type, int stride, const void* pointer);
    void SetColorPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer);
    void SetTexCoordPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer);

    void SetIgnorePointer(unsigned int arrayType, unsigned char ignore);
    bool IsIgnorePointer(unsigned int arrayType) const;

    void DrawArrays(unsigned int mode, int first, int count);
    void DrawElements(unsigned int name, unsigned int mode, int count, unsigned int type, const void* indices);
    void ResetPointerCount();

    // State for tests and callers that inspect the bindings.
    unsigned int GetCurrentBuffer(Type type) const { return m_current[type]; }
    std::uint64_t GetPointerCount(Type type) const { return m_counts[type]; }
    bool IsValidName(unsigned int name) const;
    std::size_t GetValidSetSize() const;
    std::size_t GetDeletionQueueSize() const;

    // What the holders' deleters share with the manager: the names released and the names valid.
    struct Names;

private:
    bool BindBufferAndSetClientState(unsigned int name, Type type);
    // Binds the buffer to the array or element target, or throws; a sub-data call wants a buffer that holds data.
    void BindTarget(unsigned int name, unsigned int target, bool holdsData);
    void CheckSetPointerCount();
    void CheckValidVBO(unsigned int name);
    static Type ConvertArrayType(unsigned int arrayType);
    static unsigned int ConvertArrayType(Type type);
    void Reset();
    // The effective name of a pointer call, after the ignore flag and the GL state that wants the array.
    unsigned int EffectiveName(Type type, unsigned int name) const;
    template <class SetGL>
    void SetPointer(Type type, unsigned int name, SetGL setGL);

    bool m_drawing = false;
    std::array<unsigned int, 4> m_current;
    std::array<std::uint64_t, 4> m_counts{};
    std::array<bool, 4> m_ignore{};
    unsigned int m_arrayBuffer = 0;
    unsigned int m_elementBuffer = 0;
    std::shared_ptr<Names> m_names;
};

namespace VboUtils {

using ClientArrays = std::pair<const KyvVboHeader*, const void*>;
using Range = boost::optional<std::pair<int, int>>;

KyvVboHolder CreateIndexVbo(KyvVboManager* mgr, const std::vector<unsigned int>& indices);
// A vertex buffer filled with the records the header describes.
KyvVboHolder CreateVertexVbo(KyvVboManager* mgr, const KyvVboHeader& header, const void* records);
// The same, drawn through corner elements (16-bit while the records allow, else 32-bit): record corners[k] is corner k.
KyvVboHolder CreateIndexedVertexVbo(KyvVboManager* mgr, const KyvVboHeader& header, const void* records,
                                    const std::vector<unsigned int>& corners);
// Corner numbers of vbo (each as a draw of the whole buffer numbers it) turned into the record numbers that an
// index buffer or index list drawn over vbo must hold; unchanged for a buffer without corner elements.
void CornersToRecords(KyvVboManager* mgr, const KyvVboHolder& vbo, std::vector<unsigned int>& indices);
void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const Range& range);
void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const std::vector<unsigned int>& indices);
void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const KyvVboHolder& indexVbo);
void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const KyvVboHolder& indexVbo);
void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const Range& range);
void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const std::vector<unsigned int>& indices);

}  // namespace VboUtils

}  // namespace Ky
