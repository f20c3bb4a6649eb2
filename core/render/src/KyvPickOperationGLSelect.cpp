/*
 * Picks elements through OpenGL's selection mode, where the driver writes a record of names and
 * depths for what falls into the pick volume. OnInitializeBuffer enters the mode, PushName labels
 * what is drawn next, and OnRetrieveFromBuffer leaves the mode and turns the records into sorted
 * hits. A false result from it means that the whole pass has to be repeated with the enlarged
 * buffer.
 */
#include <GL/glew.h>

#include "kyrender/KyvPickOperationGLSelect.h"

#include <ppl.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace Ky {

KyvPickOperationGLSelect::KyvPickOperationGLSelect(bool onlyFront)
    : m_onlyFront(onlyFront), m_selectBuffer(kInitialSelectBufferSize)
{
}

KyvPickOperationGLSelect::~KyvPickOperationGLSelect() = default;

void KyvPickOperationGLSelect::OnInitializeBuffer()
{
    m_namePushed = false;
    // GL demands the buffer before GL_SELECT is entered, and the vector must not be resized until
    // the mode is left, as GL keeps its address.
    glSelectBuffer(static_cast<GLsizei>(m_selectBuffer.size()), m_selectBuffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
}

bool KyvPickOperationGLSelect::PushName()
{
    // The previous element's name is replaced, so the element number stays at the bottom of the
    // name stack.
    if (m_namePushed) glPopName();
    glPushName(m_elementId);
    m_namePushed = true;
    return true;
}

void KyvPickOperationGLSelect::PopName()
{
    if (!m_namePushed) return;
    glPopName();
    m_namePushed = false;
}

bool KyvPickOperationGLSelect::OnRetrieveFromBuffer()
{
    PopName();
    // Leaving selection mode returns the number of records, or a negative value if the buffer was
    // too small.
    const GLint n = glRenderMode(GL_RENDER);
    if (n < 0) {
        // Overflow: the caller runs the pass again with twice the room.
        m_selectBuffer.resize(m_selectBuffer.size() * 2);
        return false;
    }
    if (n == 0) return true;

    constexpr std::uint32_t kWhole = 0xFFFFFFFFu;
    std::uint32_t threshold = 0;
    // The limit starts at the farthest depth visible in the rectangle, so records lying wholly
    // behind it are dropped.
    if (IsOnlyFront()) {
        const CRect r = GetOriginalPickRect();
        if (!r.IsRectEmpty()) {
            std::vector<GLuint> depths(static_cast<std::size_t>(r.Width()) * r.Height());
            glReadPixels(r.left, r.top, r.Width(), r.Height(), GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths.data());
            // Pixels at the far plane show nothing.
            for (GLuint d : depths)
                if (d != kWhole && d > threshold) threshold = d;
        }
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    entries.reserve(IsOnlyFront() ? 1 : static_cast<std::size_t>(n) / 2);
    const std::size_t size = m_selectBuffer.size();
    std::size_t at = 0;
    // A record is the name count, the nearest and farthest depth, then the names; with two names
    // it takes 5 words.
    for (GLint record = 0; record < n; ++record) {
        if (at + 3 > size) throw std::runtime_error("invalid name");
        const GLuint k = m_selectBuffer[at];
        const GLuint minDepth = m_selectBuffer[at + 1];
        const std::size_t names = at + 3;
        at = names + k;
        if (at > size) throw std::runtime_error("invalid name");
        if (IsOnlyFront()) {
            // With limit 60 and nearest depths 50, 30, 40, the second record replaces the first
            // and the third is skipped. On equal depth the later record wins.
            if (minDepth > threshold) continue;
            entries.clear();
            threshold = minDepth;
        }
        if (k == 0) continue;
        if (k == 1)
            entries.emplace_back(m_selectBuffer[names], kWhole);
        else if (k == 2)
            entries.emplace_back(m_selectBuffer[names], m_selectBuffer[names + 1]);
        else
            throw std::runtime_error("invalid name");
    }

    // Sorting puts equal elements side by side, with kWhole, the largest value, after the real
    // primitives.
    Concurrency::parallel_buffered_sort(entries.begin(), entries.end(), std::less<>(), 2048);

    for (const auto& [id, primitive] : entries) {
        // Entries (4, 1), (4, 7), (9, kWhole) give hits -4 and 9 and one list {1, 7}. The sign is
        // ignored here because a hit with primitives was negated.
        if (m_hits.empty() || static_cast<std::uint32_t>(std::abs(m_hits.back())) != id) {
            m_hits.push_back(static_cast<std::int32_t>(id));
            if (primitive != kWhole) {
                m_hits.back() = -m_hits.back();
                m_primitiveLists.emplace_back();
            }
        }
        if (primitive != kWhole && !m_primitiveLists.empty()) m_primitiveLists.back().push_back(primitive);
    }
    return true;
}

}  // namespace Ky
