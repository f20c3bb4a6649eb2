/*
 * Manages GL vertex buffers and the four fixed-function array pointers, and skips GL calls for
 * state it has already set. Buffers are created and filled during a frame, and their holders may
 * be dropped at any time; the names wait in a queue that the reset at a frame boundary deletes.
 * Every draw needs the vertex, normal, colour and texture pointers set equally often, which a set
 * of counters checks. The VboUtils functions keep that rule by setting all four from a header,
 * either to data or to disabled, before they draw from client memory or from buffers.
 */
#include "kyrender/KyvVboManager.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "kyrender/KyvGLException.h"

namespace Ky {

// Shared with the holders' deleters, which run outside frames and make no GL call.
struct KyvVboManager::Names {
    std::vector<unsigned int> released;
    // Indexed by buffer name; true once SetBufferData has filled the buffer and until its last
    // holder lets go.
    std::vector<bool> valid = std::vector<bool>(65536, false);

    void Release(unsigned int name)
    {
        // The GL deletion waits for the next reset, but the valid flag falls at once, so a pointer
        // call or indexed draw that checks the name in between is refused.
        released.push_back(name);
        if (name < valid.size()) valid[name] = false;
    }
};

unsigned int KyvVboHeader::GetTypeSize(unsigned int dataType)
{
    switch (dataType) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
        case GL_BOOL:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
            return 4;
        case GL_DOUBLE:
            return 8;
        default:
            throw std::runtime_error("unknown type");
    }
}

unsigned int KyvVboHeader::GetStride() const
{
    // Records are packed without padding, so the stride is the offset just past the last entry.
    // Three float coordinates, three float normals and four unsigned byte colours give 12 + 12 + 4
    // = 28.
    return GetOffset(m_entries.size());
}

unsigned int KyvVboHeader::GetOffset(std::size_t index) const
{
    // Sums the sizes of the entries before the index. An index past the end yields the whole
    // stride instead of failing, which GetStride relies on.
    unsigned int offset = 0;
    for (std::size_t i = 0; i < index && i < m_entries.size(); ++i)
        offset += GetTypeSize(m_entries[i].dataType) * m_entries[i].count;
    return offset;
}

// Returns the first entry of the given array type, or null. The index is written only on a match,
// so on a miss the caller's variable keeps its old value.
const KyvVboHeader::Entry* KyvVboHeader::Find(unsigned int arrayType, std::size_t* index) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].arrayType != arrayType) continue;
        if (index) *index = i;
        return &m_entries[i];
    }
    return nullptr;
}

KyvVboManager::KyvVboManager() : m_names(std::make_shared<Names>())
{
    // Matches a fresh GL context, where the client arrays are disabled, so the first real pointer
    // call enables its array.
    m_current.fill(kDisabled);
}

KyvVboManager::~KyvVboManager() = default;

bool KyvVboManager::IsAvailableGLVersion()
{
    // The version string starts with the number, and atof stops at the first character that does
    // not fit: "4.6.0 ..." reads as 4.6. Without a current context glGetString returns null and
    // the answer is false.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::atof(version) >= 2.1;
}

void KyvVboManager::OnBeginDraw(KyvRenderingContext*)
{
    // Buffers may be created from here on. The reset also deletes the names whose holders were
    // dropped since the last frame, now that a context is there to do it.
    m_drawing = true;
    Reset();
}

void KyvVboManager::OnEndDraw(KyvRenderingContext*)
{
    // The flag goes down also when the reset's count check throws: the frame is over either way.
    struct Lower {
        bool& drawing;
        ~Lower() { drawing = false; }
    } lower{m_drawing};
    Reset();
}

KyvVboManager::Type KyvVboManager::ConvertArrayType(unsigned int arrayType)
{
    switch (arrayType) {
        case GL_VERTEX_ARRAY:
            return Vertex;
        case GL_NORMAL_ARRAY:
            return Normal;
        case GL_COLOR_ARRAY:
            return Color;
        case GL_TEXTURE_COORD_ARRAY:
            return TexCoord;
        default:
            throw std::runtime_error("invalid array type");
    }
}

unsigned int KyvVboManager::ConvertArrayType(Type type)
{
    switch (type) {
        case Vertex:
            return GL_VERTEX_ARRAY;
        case Normal:
            return GL_NORMAL_ARRAY;
        case Color:
            return GL_COLOR_ARRAY;
        case TexCoord:
            return GL_TEXTURE_COORD_ARRAY;
    }
    throw std::runtime_error("invalid array type");
}

bool KyvVboManager::IsValidName(unsigned int name) const
{
    // The range check comes first because the flags cover only names up to the current size; a
    // larger name has never been filled.
    return name < m_names->valid.size() && m_names->valid[name];
}
std::size_t KyvVboManager::GetValidSetSize() const
{
    return m_names->valid.size();
}
std::size_t KyvVboManager::GetDeletionQueueSize() const
{
    return m_names->released.size();
}

KyvVboHolder KyvVboManager::CreateVbo()
{
    // Names can only be generated between OnBeginDraw and OnEndDraw.
    if (!m_drawing) throw std::runtime_error("not drawing");
    // The deleter holds a weak reference, so a holder may outlive the manager: it then frees just
    // its integer and queues nothing.
    std::weak_ptr<Names> names = m_names;
    KyvVboHolder holder;
    // The handle starts at 0, so if glGenBuffers writes nothing, the throw below destroys the
    // holder and the deleter has no name to release.
    holder.m_handle = std::shared_ptr<unsigned int>(new unsigned int(0), [names](unsigned int* handle) {
        if (*handle != 0) {
            if (auto alive = names.lock()) alive->Release(*handle);
        }
        delete handle;
    });
    glGenBuffers(1, holder.m_handle.get());
    if (*holder.m_handle == 0) throw std::runtime_error("cannot create vbo");
    KY_GL_CHECK_AT(__FILE__, 60);
    std::vector<bool>& valid = m_names->valid;
    // Doubles until the name is a valid index: name 70000 grows 65536 flags to 131072. The new
    // flag stays false until SetBufferData succeeds, so an empty buffer cannot be drawn from.
    std::size_t size = valid.size();
    while (size <= *holder.m_handle) size *= 2;
    valid.resize(size, false);
    return holder;
}

void KyvVboManager::SetBufferData(unsigned int name, unsigned int target, long long size, const void* data,
                                  unsigned int usage)
{
    // The name has no data on its first upload, so the validity check is left out here.
    BindTarget(name, target, false);
    // The cast also catches negative sizes: -1 becomes the largest 64-bit value and is refused
    // like anything from 4 GiB up.
    if (static_cast<unsigned long long>(size) >= (1ull << 32)) throw KyvGLException(GL_OUT_OF_MEMORY, __FILE__ "(115)");
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
    KY_GL_CHECK_AT(__FILE__, 119);
    std::vector<bool>& valid = m_names->valid;
    if (name >= valid.size()) valid.resize(static_cast<std::size_t>(name) * 2, false);
    // Set only after the error check, so a failed first upload leaves the name invalid.
    valid[name] = true;
}

// Binds a buffer for a data transfer and goes through the same cached bindings as the pointer and
// draw calls. The names 0 and kDisabled are refused, since neither stands for a buffer object that
// could hold data. Passing true for holdsData also demands an earlier successful upload.
void KyvVboManager::BindTarget(unsigned int name, unsigned int target, bool holdsData)
{
    if (name == 0 || name == kDisabled || (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER))
        throw std::runtime_error("invalid vbo bind");
    if (holdsData && !IsValidName(name)) throw std::runtime_error("invalid vbo");
    unsigned int& bound = target == GL_ARRAY_BUFFER ? m_arrayBuffer : m_elementBuffer;
    if (bound != name) {
        glBindBuffer(target, name);
        bound = name;
    }
}

void KyvVboManager::SetBufferSubData(unsigned int name, unsigned int target, long long offset, long long size,
                                     const void* data)
{
    BindTarget(name, target, true);
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

void KyvVboManager::GetBufferSubData(unsigned int name, unsigned int target, long long offset, long long size,
                                     void* data)
{
    BindTarget(name, target, true);
    glGetBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

// Makes one array match the wanted name: enables or disables it on a change and binds its buffer.
// Returns true only if the caller must still issue the GL pointer call.
bool KyvVboManager::BindBufferAndSetClientState(unsigned int name, Type type)
{
    // Counted before the early return, because a skipped call is still one of the four that each
    // draw expects.
    ++m_counts[type];
    // The same buffer keeps the pointer it already has, so a caller who wants another layout from
    // it must disable the array first. Name 0 is client memory, where the address can differ on
    // each call, so it is never skipped.
    if (name != 0 && name == m_current[type]) return false;
    if (m_current[type] == kDisabled && name != kDisabled) glEnableClientState(ConvertArrayType(type));
    if (m_current[type] != kDisabled && name == kDisabled) glDisableClientState(ConvertArrayType(type));
    m_current[type] = name;
    const unsigned int buffer = name == kDisabled ? 0 : name;
    // This must precede the GL pointer call, which takes the buffer bound at that moment as the
    // source of the array.
    if (buffer != m_arrayBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        m_arrayBuffer = buffer;
    }
    return name != kDisabled;
}

// Replaces the name with kDisabled when the array is ignored or would have no use in the current
// GL state: normals without lighting, colours outside GL_RENDER mode, texture coordinates without
// GL_TEXTURE_2D. Lighting, texturing and render mode must therefore be set before the pointers.
unsigned int KyvVboManager::EffectiveName(Type type, unsigned int name) const
{
    if (m_ignore[type]) return kDisabled;
    switch (type) {
        case Normal:
            return glIsEnabled(GL_LIGHTING) ? name : kDisabled;
        case Color: {
            GLint mode = GL_RENDER;
            glGetIntegerv(GL_RENDER_MODE, &mode);
            return mode == GL_RENDER ? name : kDisabled;
        }
        case TexCoord:
            return glIsEnabled(GL_TEXTURE_2D) ? name : kDisabled;
        case Vertex:
            break;
    }
    return name;
}

// Common path of the four pointer setters. The callable with the GL call runs only if the array is
// in use and not already set from the same buffer.
template <class SetGL>
void KyvVboManager::SetPointer(Type type, unsigned int name, SetGL setGL)
{
    if (!BindBufferAndSetClientState(EffectiveName(type, name), type)) return;
    if (name != 0 && name != kDisabled && !IsValidName(name)) {
        // Levels the counters before the throw; otherwise the interrupted sequence would make the
        // next draw fail its count check as well.
        ResetPointerCount();
        throw std::runtime_error("invalid vbo");
    }
    setGL();
}

void KyvVboManager::SetVertexPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer)
{
    SetPointer(Vertex, name, [&] { glVertexPointer(size, type, stride, pointer); });
}

void KyvVboManager::SetNormalPointer(unsigned int name, unsigned int type, int stride, const void* pointer)
{
    SetPointer(Normal, name, [&] { glNormalPointer(type, stride, pointer); });
}

void KyvVboManager::SetColorPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer)
{
    SetPointer(Color, name, [&] { glColorPointer(size, type, stride, pointer); });
}

void KyvVboManager::SetTexCoordPointer(unsigned int name, int size, unsigned int type, int stride, const void* pointer)
{
    SetPointer(TexCoord, name, [&] { glTexCoordPointer(size, type, stride, pointer); });
}

void KyvVboManager::SetIgnorePointer(unsigned int arrayType, unsigned char ignore)
{
    const Type type = ConvertArrayType(arrayType);
    // An array that is on has to be switched off now, since the flag alone takes effect only at
    // the next pointer call.
    if (ignore && m_current[type] != kDisabled) {
        switch (type) {
            case Vertex:
                SetVertexPointer(kDisabled, 0, 0, 0, nullptr);
                break;
            case Normal:
                SetNormalPointer(kDisabled, 0, 0, nullptr);
                break;
            case Color:
                SetColorPointer(kDisabled, 0, 0, 0, nullptr);
                break;
            case TexCoord:
                SetTexCoordPointer(kDisabled, 0, 0, 0, nullptr);
                break;
        }
        // The disabling call above raised the count, although it belongs to no draw. Taking it
        // back keeps 5, 5, 5, 5 from becoming 5, 6, 5, 5.
        --m_counts[type];
    }
    m_ignore[type] = ignore != 0;
}

bool KyvVboManager::IsIgnorePointer(unsigned int arrayType) const
{
    return m_ignore[ConvertArrayType(arrayType)];
}

void KyvVboManager::ResetPointerCount()
{
    // Brings the other three counters to the vertex count, so checking starts afresh from a level
    // state.
    m_counts.fill(m_counts[Vertex]);
}

void KyvVboManager::CheckSetPointerCount()
{
    // Indexed by Type, so the order must follow its values. The first slot is null because the
    // loop starts at Normal; the vertex count is the reference.
    static const char* const kMessages[] = {nullptr, "SetNormalPointer count != SetVertexPointer count",
                                            "SetColorPointer count != SetVertexPointer count",
                                            "SetTexCoordPointer count != SetVertexPointer count"};
    for (int type = Normal; type <= TexCoord; ++type) {
        // Vertex 3 and Normal 2 means a normal call was left out before this draw, which could
        // otherwise use the array of an earlier one.
        if (m_counts[type] == m_counts[Vertex]) continue;
        ResetPointerCount();
        throw std::runtime_error(kMessages[type]);
    }
}

void KyvVboManager::CheckValidVBO(unsigned int name)
{
    if (name == 0 || name == kDisabled || IsValidName(name)) return;
    ResetPointerCount();
    throw std::runtime_error("invalid vbo");
}

void KyvVboManager::DrawArrays(unsigned int mode, int first, int count)
{
    CheckSetPointerCount();
    glDrawArrays(mode, first, count);
}

// Draws with indices from a buffer, where the pointer is a byte offset, or from client memory when
// the name is 0. With kDisabled it only unbinds the element buffer and draws nothing.
void KyvVboManager::DrawElements(unsigned int name, unsigned int mode, int count, unsigned int type,
                                 const void* indices)
{
    CheckSetPointerCount();
    const unsigned int buffer = name == kDisabled ? 0 : name;
    // Unbinding for name 0 matters: with an element buffer bound, GL would take the client address
    // as an offset into it.
    if (buffer != m_elementBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        m_elementBuffer = buffer;
    }
    if (name == kDisabled) return;
    CheckValidVBO(name);
    glDrawElements(mode, count, type, indices);
}

void KyvVboManager::Reset()
{
    // Each of the four calls counts once, so a level set of counters stays level and a pointer
    // call missed earlier still shows in the check at the end.
    SetVertexPointer(kDisabled, 0, 0, 0, nullptr);
    SetNormalPointer(kDisabled, 0, 0, nullptr);
    SetColorPointer(kDisabled, 0, 0, 0, nullptr);
    SetTexCoordPointer(kDisabled, 0, 0, 0, nullptr);
    // The rest of the reset runs also when the count check throws, so the boundary is clean either way.
    struct Finish {
        KyvVboManager& self;
        ~Finish()
        {
            if (self.m_elementBuffer != 0) {
                // Unbound before the names are deleted: GL may hand out a deleted name again, and
                // the cached value would then pass a new buffer off as already bound.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                self.m_elementBuffer = 0;
            }
            self.m_ignore.fill(false);
            std::vector<unsigned int>& released = self.m_names->released;
            if (!released.empty()) {
                // Needs a current context, which is why the holders only queue their names.
                glDeleteBuffers(static_cast<GLsizei>(released.size()), released.data());
                released.clear();
            }
        }
    } finish{*this};
    CheckSetPointerCount();
}

namespace VboUtils {

namespace {

// The four pointers from a header: the buffer name (0 for client memory) and the base address or 0.
void SetPointers(KyvVboManager* mgr, const KyvVboHeader& header, unsigned int name, const char* base)
{
    // All arrays come from the same interleaved records, so they share one stride and differ only
    // in their offset. With three float coordinates and three float normals the stride is 24 and
    // the normals start at 12.
    const unsigned int stride = header.GetStride();
    // With a buffer the base is null and the pointer is an offset into it: computed as a number, since an offset
    // added to a null pointer is undefined.
    auto at = [&](std::size_t index) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) + header.GetOffset(index));
    };
    // Find rewrites this in each condition below, before the pointer is computed from it.
    std::size_t index = 0;
    if (const auto* e = header.Find(GL_VERTEX_ARRAY, &index))
        mgr->SetVertexPointer(name, static_cast<int>(e->count), e->dataType, static_cast<int>(stride), at(index));
    else
        mgr->SetVertexPointer(KyvVboManager::kDisabled, 0, 0, 0, nullptr);
    // glNormalPointer takes no size, as normals have three components; the count in the header
    // serves only the offsets and the stride.
    if (const auto* e = header.Find(GL_NORMAL_ARRAY, &index))
        mgr->SetNormalPointer(name, e->dataType, static_cast<int>(stride), at(index));
    else
        mgr->SetNormalPointer(KyvVboManager::kDisabled, 0, 0, nullptr);
    if (const auto* e = header.Find(GL_COLOR_ARRAY, &index))
        mgr->SetColorPointer(name, static_cast<int>(e->count), e->dataType, static_cast<int>(stride), at(index));
    else
        mgr->SetColorPointer(KyvVboManager::kDisabled, 0, 0, 0, nullptr);
    if (const auto* e = header.Find(GL_TEXTURE_COORD_ARRAY, &index))
        mgr->SetTexCoordPointer(name, static_cast<int>(e->count), e->dataType, static_cast<int>(stride), at(index));
    else
        mgr->SetTexCoordPointer(KyvVboManager::kDisabled, 0, 0, 0, nullptr);
}

void SetPointers(KyvVboManager* mgr, const ClientArrays& arrays)
{
    SetPointers(mgr, *arrays.first, 0, static_cast<const char*>(arrays.second));
}

void SetPointers(KyvVboManager* mgr, const KyvVboHolder& vbo)
{
    SetPointers(mgr, vbo.GetHeader(), vbo.GetName(), nullptr);
}

// Draws records through the corner indices stored with them. The range counts corners, not
// records, and without one all corners are drawn.
void DrawCorners(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& corners, const Range& range)
{
    const auto* entry = corners.GetHeader().Find(GL_INDEX_ARRAY);
    if (!entry) throw std::runtime_error("index array not found in vbo");
    const int first = range ? range->first : 0;
    const int count = range ? range->second : static_cast<int>(corners.GetHeader().GetElementCount());
    // GL wants a byte offset into the element buffer: first corner 6 with 16-bit indices is 12.
    const std::uintptr_t offset = static_cast<std::uintptr_t>(first) * KyvVboHeader::GetTypeSize(entry->dataType);
    mgr->DrawElements(corners.GetName(), mode, count, entry->dataType, reinterpret_cast<const void*>(offset));
}

void DrawRange(KyvVboManager* mgr, unsigned int mode, const KyvVboHeader& header, const Range& range)
{
    if (range)
        mgr->DrawArrays(mode, range->first, range->second);
    else
        mgr->DrawArrays(mode, 0, static_cast<int>(header.GetElementCount()));
}

void DrawIndices(KyvVboManager* mgr, unsigned int mode, const std::vector<unsigned int>& indices)
{
    // Name 0 makes GL read the indices from the vector, which need only live until this call
    // returns.
    mgr->DrawElements(0, mode, static_cast<int>(indices.size()), GL_UNSIGNED_INT, indices.data());
}

void DrawIndexVbo(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& indexVbo)
{
    const auto* entry = indexVbo.GetHeader().Find(GL_INDEX_ARRAY);
    if (!entry) throw std::runtime_error("index array not found in vbo");
    mgr->DrawElements(indexVbo.GetName(), mode, static_cast<int>(indexVbo.GetHeader().GetElementCount()),
                      entry->dataType, nullptr);
}

}  // namespace

KyvVboHolder CreateIndexVbo(KyvVboManager* mgr, const std::vector<unsigned int>& indices)
{
    // Throws outside a frame. If the upload below throws, the local holder puts the new name in
    // the deletion queue.
    KyvVboHolder holder = mgr->CreateVbo();
    holder.SetHeader(KyvVboHeader({{GL_INDEX_ARRAY, GL_UNSIGNED_INT, 1}}, indices.size()));
    mgr->SetBufferData(holder.GetName(), GL_ELEMENT_ARRAY_BUFFER, static_cast<long long>(indices.size() * 4),
                       indices.data(), GL_STATIC_DRAW);
    return holder;
}

// Uploads interleaved records. The memory must be laid out as the header says and hold GetDataSize
// bytes, since the size is taken from the header alone.
KyvVboHolder CreateVertexVbo(KyvVboManager* mgr, const KyvVboHeader& header, const void* records)
{
    KyvVboHolder holder = mgr->CreateVbo();
    holder.SetHeader(header);
    mgr->SetBufferData(holder.GetName(), GL_ARRAY_BUFFER, static_cast<long long>(header.GetDataSize()), records,
                       GL_STATIC_DRAW);
    return holder;
}

KyvVboHolder CreateIndexedVertexVbo(KyvVboManager* mgr, const KyvVboHeader& header, const void* records,
                                    const std::vector<unsigned int>& corners)
{
    KyvVboHolder holder = CreateVertexVbo(mgr, header, records);
    KyvVboHolder elements = mgr->CreateVbo();
    // With 65536 records the highest index is 65535, which still fits 16 bits; one record more
    // needs 32. Each corner must be below the record count, or narrowing would wrap it, for
    // example 65536 to 0.
    if (header.GetElementCount() <= 65536) {
        const std::vector<std::uint16_t> narrow(corners.begin(), corners.end());
        elements.SetHeader(KyvVboHeader({{GL_INDEX_ARRAY, GL_UNSIGNED_SHORT, 1}}, narrow.size()));
        mgr->SetBufferData(elements.GetName(), GL_ELEMENT_ARRAY_BUFFER, static_cast<long long>(narrow.size() * 2),
                           narrow.data(), GL_STATIC_DRAW);
    } else {
        elements.SetHeader(KyvVboHeader({{GL_INDEX_ARRAY, GL_UNSIGNED_INT, 1}}, corners.size()));
        mgr->SetBufferData(elements.GetName(), GL_ELEMENT_ARRAY_BUFFER, static_cast<long long>(corners.size() * 4),
                           corners.data(), GL_STATIC_DRAW);
    }
    // The vertex holder keeps the corner buffer, where Draw and CornersToRecords find it.
    holder.SetCorners(std::move(elements));
    return holder;
}

// Replaces corner positions with the record numbers stored there, in place. With corners 0, 1, 2,
// 2, 1, 3 the positions 3 and 5 become 2 and 3. Without a corner buffer the indices already name
// records and stay as they are.
void CornersToRecords(KyvVboManager* mgr, const KyvVboHolder& vbo, std::vector<unsigned int>& indices)
{
    const KyvVboHolder* corners = vbo.GetCorners();
    if (!corners || indices.empty()) return;
    const std::uint64_t count = corners->GetHeader().GetElementCount();
    const auto* entry = corners->GetHeader().Find(GL_INDEX_ARRAY);
    if (!entry) throw std::runtime_error("index array not found in vbo");
    // Read back from the buffer: the drawing keeps no copy of it.
    auto translate = [&](auto zero) {
        std::vector<decltype(zero)> read(count);
        mgr->GetBufferSubData(corners->GetName(), GL_ELEMENT_ARRAY_BUFFER, 0,
                              static_cast<long long>(count * sizeof zero), read.data());
        for (unsigned int& i : indices) {
            // Checked one by one during the replacement, so after a throw the earlier indices are
            // already translated.
            if (i >= count) throw std::runtime_error("invalid size");
            i = read[i];
        }
    };
    if (entry->dataType == GL_UNSIGNED_SHORT)
        translate(std::uint16_t());
    else
        translate(std::uint32_t());
}

void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const Range& range)
{
    SetPointers(mgr, arrays);
    DrawRange(mgr, mode, *arrays.first, range);
}

void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const std::vector<unsigned int>& indices)
{
    SetPointers(mgr, arrays);
    DrawIndices(mgr, mode, indices);
}

void Draw(KyvVboManager* mgr, unsigned int mode, const ClientArrays& arrays, const KyvVboHolder& indexVbo)
{
    SetPointers(mgr, arrays);
    DrawIndexVbo(mgr, mode, indexVbo);
}

void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const KyvVboHolder& indexVbo)
{
    SetPointers(mgr, vbo);
    DrawIndexVbo(mgr, mode, indexVbo);
}

// With a corner buffer the range selects corners, otherwise records, so the same numbers can mean
// different geometry depending on how the buffer was created.
void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const Range& range)
{
    SetPointers(mgr, vbo);
    if (const KyvVboHolder* corners = vbo.GetCorners())
        DrawCorners(mgr, mode, *corners, range);
    else
        DrawRange(mgr, mode, vbo.GetHeader(), range);
}

// The indices name records even if the buffer has corners; corner positions must go through
// CornersToRecords first.
void Draw(KyvVboManager* mgr, unsigned int mode, const KyvVboHolder& vbo, const std::vector<unsigned int>& indices)
{
    SetPointers(mgr, vbo);
    DrawIndices(mgr, mode, indices);
}

}  // namespace VboUtils

}  // namespace Ky
