/*
 * Frees GL textures and buffers in the context that owns them, even if they are given up while
 * another context or none is current. NoteGLObjectContext leaves a tagged buffer in a context,
 * DeleteGLObjectsLater queues names under the owner's handle without any GL call, and
 * DeletePendingGLObjects empties the queue of the current context. A handle value can come back
 * for a new context, so queued names are deleted only if the tag can still be read there;
 * otherwise they are dropped.
 */
#include <GL/glew.h>

#include "PendingGLObjects.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Ky::detail {

namespace {

struct PendingObjects {
    std::vector<GLuint> textures;
    std::vector<GLuint> buffers;
};

// A context is recognised by a small buffer of its own holding a tag.
struct ContextTag {
    GLuint buffer = 0;
    std::array<std::uint32_t, 4> tag{};
};

// Guards both maps and the serial counter; IsTagAlive also runs under it.
std::mutex g_mutex;
std::map<HGLRC, PendingObjects>& Pending()
{
    static std::map<HGLRC, PendingObjects> pending;
    return pending;
}
std::map<HGLRC, ContextTag>& Tags()
{
    static std::map<HGLRC, ContextTag> tags;
    return tags;
}

// Binds `buffer` to GL_ARRAY_BUFFER for `f` and puts the previous binding back.
template <class F>
void WithArrayBuffer(GLuint buffer, F f)
{
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    f();
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
}

// Reads from the current context, so the tag's own context must be current. The name alone proves
// little, as a new context may reuse it; the size is checked first so that the read stays within
// the buffer.
bool IsTagAlive(const ContextTag& tag)
{
    if (tag.buffer == 0 || !glIsBuffer(tag.buffer)) return false;
    std::array<std::uint32_t, 4> stored{};
    GLint size = 0;
    WithArrayBuffer(tag.buffer, [&] {
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        if (size == static_cast<GLint>(sizeof stored))
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof stored, stored.data());
    });
    return size == static_cast<GLint>(sizeof stored) && stored == tag.tag;
}

}  // namespace

void NoteGLObjectContext(HGLRC context)
{
    if (!context) return;
    std::lock_guard lock(g_mutex);
    auto& tags = Tags();
    const auto it = tags.find(context);
    if (it != tags.end() && IsTagAlive(it->second)) return;
    // What was queued under this handle died with an earlier context.
    Pending().erase(context);
    static std::uint32_t serial = 0;
    ContextTag tag;
    // The serial, raised under the lock, tells apart two contexts that got the same handle.
    tag.tag = {0x564F584Cu, ++serial, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(context)),
               static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    glGenBuffers(1, &tag.buffer);
    WithArrayBuffer(tag.buffer, [&] { glBufferData(GL_ARRAY_BUFFER, sizeof tag.tag, tag.tag.data(), GL_STATIC_DRAW); });
    tags[context] = tag;
}

void DeleteGLObjectsLater(HGLRC owner, std::span<const unsigned int> textures, std::span<const unsigned int> buffers)
{
    if (!owner) return;
    std::lock_guard lock(g_mutex);
    PendingObjects& pending = Pending()[owner];
    for (GLuint name : textures)
        if (name) pending.textures.push_back(name);
    for (GLuint name : buffers)
        if (name) pending.buffers.push_back(name);
}

void DeletePendingGLObjects()
{
    const HGLRC current = wglGetCurrentContext();
    if (!current) return;
    PendingObjects objects;
    {
        std::lock_guard lock(g_mutex);
        auto it = Pending().find(current);
        if (it == Pending().end()) return;
        const auto tag = Tags().find(current);
        // Names are moved out under the lock and deleted after it is released. The entry goes
        // either way, since stale names could belong to other objects by now.
        if (tag != Tags().end() && IsTagAlive(tag->second)) objects = std::move(it->second);
        Pending().erase(it);
    }
    if (!objects.textures.empty())
        glDeleteTextures(static_cast<GLsizei>(objects.textures.size()), objects.textures.data());
    if (!objects.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(objects.buffers.size()), objects.buffers.data());
}

}  // namespace Ky::detail
