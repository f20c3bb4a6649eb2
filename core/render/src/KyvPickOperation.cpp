/*
 * Runs a pick as one closed frame on the view's context and turns the recorded traversal into
 * selections. Create chooses a kind, BeginPick opens the frame with a projection narrowed to the
 * pick rectangle, and PickShape, PushInstance and PopInstance log commands while the kind notes
 * the hit elements in m_hits. EndPick lets the kind read its results and restores the context,
 * then Retrieve replays the log against the hits. The log holds bare pointers, so instances,
 * shapes, drawers and the filter must live until Retrieve returns.
 */
#include <GL/glew.h>

#include "kyrender/KyvPickOperation.h"

#include "KyvPickOperationFrame.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "kymodel/KymInstance.h"
#include "kymodel/KymShape.h"
#include "kyrender/KycPickFilter.h"
#include "kyrender/KyvGLException.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvPickOperationAabbSsbo.h"
#include "kyrender/KyvPickOperationColorFbo.h"
#include "kyrender/KyvPickOperationGLSelect.h"
#include "kyrender/KyvRenderingContext.h"
#include "kyrender/KyvSelectionInfo.h"
#include "kyrender/KyvSelectionPortion.h"
#include "kyrender/KyvView.h"
#include "kyrender/WindowsHelpers.h"

namespace Ky {

namespace {

// Opens a frame of the view's context for Create when none is current; ends it on every way out.
class CreateFrame {
public:
    explicit CreateFrame(KyvView* view) : m_rc(view->GetWindowRenderingContext())
    {
        // A frame that is already open belongs to someone else: m_open stays false and the
        // destructor leaves it alone.
        if (m_rc->IsDrawing()) return;
        auto dc = GetAutoReleaseDC(view);
        m_open = m_rc->BeginDraw(dc.get(), true);
    }
    ~CreateFrame()
    {
        if (m_open) m_rc->EndDraw(nullptr, false);
    }
    CreateFrame(const CreateFrame&) = delete;
    CreateFrame& operator=(const CreateFrame&) = delete;

private:
    KyvRenderingContext* m_rc;
    bool m_open = false;
};

// An explicit request for GL selection wins. Otherwise the frame buffer or storage buffer kind is
// taken only on the first attempt and only if the GL version allows it; GL selection is the
// fallback.
std::shared_ptr<KyvPickOperation> NewKind(bool onlyFront, bool glSelect, bool firstAttempt)
{
    if (glSelect) return std::make_shared<KyvPickOperationGLSelect>(onlyFront);
    if (onlyFront) {
        if (firstAttempt && KyvPickOperationColorFbo::IsAvailableGLVersion())
            return std::make_shared<KyvPickOperationColorFbo>();
        return std::make_shared<KyvPickOperationGLSelect>(true);
    }
    if (firstAttempt && KyvPickOperationAabbSsbo::IsAvailableGLVersion())
        return std::make_shared<KyvPickOperationAabbSsbo>();
    return std::make_shared<KyvPickOperationGLSelect>(false);
}

// What a kind may leave behind when it fails halfway: selection mode, its frame buffer, its program.
void ResetPassState()
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER) glRenderMode(GL_RENDER);
    if (glBindFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glUseProgramObjectARB) glUseProgramObjectARB(0);
    // Clears stale errors so that a later check does not report them as its own. The limit of 16
    // ends the loop even if glGetError keeps returning an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

const KycPickFilter& DefaultFilter()
{
    static const KycPickFilter filter;
    return filter;
}

}  // namespace

// Runs release inside the open frame if there is one, otherwise in a frame of its own. If no frame
// can be had, release is not called at all. A view that is not null must still be alive.
void RunInViewFrame(KyvView* view, const std::function<void()>& release) noexcept
{
    KyvRenderingContext* rc = view ? view->GetWindowRenderingContext() : nullptr;
    if (!rc) return;
    bool opened = false;
    // Releasing is best effort: it runs in deleters, which must not throw.
    try {
        if (!rc->IsDrawing()) {
            if (!::IsWindow(view->GetSafeHwnd())) return;
            auto dc = GetAutoReleaseDC(view);
            opened = rc->BeginDraw(dc.get(), true);
            if (!opened) return;
        }
        release();
    } catch (...) {
    }
    // Placed after the first try block so that a frame opened here is closed even when release
    // threw.
    if (!opened) return;
    try {
        rc->EndDraw(nullptr, false);
    } catch (...) {
    }
}

KyvPickOperation::~KyvPickOperation() = default;

std::shared_ptr<KyvPickOperation> KyvPickOperation::Create(KyvView* view, bool onlyFront, bool glSelect)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Declared outside the try block, so the frame is still open when a failed operation is
        // destroyed during unwinding and its GL objects are deleted.
        CreateFrame frame(view);
        try {
            std::shared_ptr<KyvPickOperation> operation = NewKind(onlyFront, glSelect, attempt == 0);
            operation->m_view = view;
            operation->OnInitializeShader();
            return operation;
        } catch (const KyvGLSLException&) {
            // The next attempt takes GL selection, which builds no shaders.
        }
    }
    throw std::runtime_error("cannnot create pick operation");
}

// Returns false, with m_pickRect empty and no frame opened, when the view has no projection or the
// rectangle misses the client area. Throws if a frame is already open, because the pick needs one
// of its own.
bool KyvPickOperation::BeginPick(KyvView* view, const CRect& rect, const KycPickFilter* filter)
{
    m_view = view;
    m_pickRect = rect;
    m_requestedRect = rect;
    m_filter = filter;
    m_currentDrawer = nullptr;
    m_elementId = 0;
    m_primitive = PrimitiveNone;
    m_primitiveIdOffset = 0;
    m_currentShape = nullptr;
    m_hits.clear();
    m_primitiveLists.clear();
    m_commands.clear();

    KyvRenderingContext* rc = view->GetWindowRenderingContext();
    if (!rc || rc->IsDrawing()) throw std::runtime_error("invalid pick");

    ON_Xform modelView, projection;
    double nearValue = 0.0, farValue = 0.0;
    if (!view->GetProjector(modelView, projection, nearValue, farValue, nullptr)) {
        m_pickRect.SetRectEmpty();
        return false;
    }
    CRect client;
    view->GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    CRect clipped;
    // An empty rectangle or client area has no intersection either, so w, h, W and H are above
    // zero in the divisions below.
    if (!clipped.IntersectRect(&rect, CRect(0, 0, W, H))) {
        m_pickRect.SetRectEmpty();
        return false;
    }
    m_pickRect = clipped;

    // The pick matrix maps the rectangle passed in (not the clipped one) onto the whole view volume.
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int cxR = (rect.left + rect.right) / 2, cyR = (rect.top + rect.bottom) / 2;
    const int cxC = W / 2, cyC = H / 2;
    // The y shift has the opposite sign because window rows run downwards. With an 800 x 600
    // client and a rectangle from 100,100 to 120,110, the scales are 40 and 60 and the shifts 29
    // and -39. The rectangle's centre, at -0.725 and 0.65 in normalized coordinates, thus lands on
    // 0, 0.
    ON_Xform pick(1.0);
    pick.m_xform[0][0] = static_cast<double>(W) / w;
    pick.m_xform[1][1] = static_cast<double>(H) / h;
    pick.m_xform[0][3] = (cxC - cxR) / (0.5 * W) * pick.m_xform[0][0];
    pick.m_xform[1][3] = (cyR - cyC) / (0.5 * H) * pick.m_xform[1][1];
    const ON_Xform passProjection = pick * projection;

    {
        auto dc = GetAutoReleaseDC(view);
        if (!rc->BeginDraw(dc.get(), true)) throw std::runtime_error("cannot begin a pick frame");
    }
    // Must be set before OnInitializeBuffer, since SyncClipSetting does nothing while it is false.
    m_picking = true;
    m_savedModelView = rc->GetModelViewMatrix();
    m_savedProjection = rc->GetProjectionMatrix();
    m_savedViewport = rc->GetViewport();
    // A kind that fails here must not leave the context current with its frame lock held.
    try {
        rc->SetupMatrix(modelView, passProjection, CRect(0, 0, w, h), nullptr);
        OnInitializeBuffer();
        glDisable(GL_BLEND);
    } catch (...) {
        ResetPassState();
        ClosePass();
        throw;
    }
    return true;
}

void KyvPickOperation::PushInstance(boost::intrusive_ptr<KymInstance> instance)
{
    m_commands.emplace_back(CommandPushInstance, instance.get());
}

void KyvPickOperation::PopInstance(boost::intrusive_ptr<KymInstance> instance)
{
    m_commands.emplace_back(CommandPopInstance, instance.get());
}

// Announces a batch before it is drawn. A null shape adds a further batch to the current element
// and keeps its id. A new shape gets the next id, starting at 1, so that a minus sign can mark a
// hit that has a primitive list. The result is the kind's own answer from OnChangePrimitive.
bool KyvPickOperation::PickShape(boost::intrusive_ptr<KymShape> shape, Primitive primitive, unsigned int primitiveCount,
                                 KyvModelDrawer* drawer, unsigned int primitiveIdOffset)
{
    if (drawer != m_currentDrawer) {
        m_commands.emplace_back(CommandSetDrawer, drawer);
        m_currentDrawer = drawer;
    }
    if (shape) {
        m_commands.emplace_back(primitiveCount > 0 ? CommandElementWithPrimitives : CommandElement, shape.get());
        ++m_elementId;
        m_currentShape = shape.get();
    }
    m_primitive = primitive;
    m_primitiveIdOffset = primitiveIdOffset;
    m_primitiveCount = primitiveCount;
    return OnChangePrimitive();
}

void KyvPickOperation::SyncClipSetting()
{
    if (!m_picking) return;
    GLint enabled = 0;
    glGetIntegerv(GL_CLIP_PLANE0, &enabled);
    if ((enabled != 0) == m_clipEnabled) return;
    m_clipEnabled = enabled != 0;
    OnChangeCurrentPO();
}

void KyvPickOperation::OnChangeCurrentPO() {}

bool KyvPickOperation::EndPick()
{
    m_currentDrawer = nullptr;
    // After a BeginPick that returned false there is nothing to close, and this counts as done.
    if (!m_picking) return true;
    glEnable(GL_BLEND);
    bool done = false;
    try {
        done = OnRetrieveFromBuffer();
    } catch (...) {
        ResetPassState();
        ClosePass();
        throw;
    }
    ClosePass();
    return done;
}

// The matrices go back before EndDraw, while the frame is still open.
void KyvPickOperation::ClosePass()
{
    KyvRenderingContext* rc = m_view->GetWindowRenderingContext();
    rc->SetupMatrix(m_savedModelView, m_savedProjection, m_savedViewport, nullptr);
    m_picking = false;
    rc->EndDraw(nullptr, false);
}

// Counts elements exactly as PickShape did, so an id in m_hits finds its command again. The hits
// must be in ascending order, as one cursor walks them. With hits 2 and -5, element 2 was hit as a
// whole and element 5 takes the first primitive list.
void KyvPickOperation::Retrieve(std::vector<KyvSelectionInfo>& out)
{
    std::vector<boost::intrusive_ptr<KymInstance>> path;
    m_elementId = 0;
    std::size_t hit = 0, list = 0;
    const KycPickFilter& filter = m_filter ? *m_filter : DefaultFilter();
    for (const Command& command : m_commands) {
        switch (command.first) {
            case CommandSetDrawer:
                m_currentDrawer = static_cast<KyvModelDrawer*>(command.second);
                break;
            case CommandPushInstance:
                path.emplace_back(static_cast<KymInstance*>(command.second));
                break;
            case CommandPopInstance:
                if (!path.empty()) path.pop_back();
                break;
            case CommandElement:
            case CommandElementWithPrimitives: {
                ++m_elementId;
                if (hit >= m_hits.size() || static_cast<std::uint32_t>(std::abs(m_hits[hit])) != m_elementId) break;
                boost::intrusive_ptr<KymShape> shape(static_cast<KymShape*>(command.second));
                KyvSelectionInfo info;
                info.SetElement(shape, std::bind(&KymObject::GetChangedCount, std::placeholders::_1));
                info.SetInstancePath(path);
                bool made = false;
                if (m_hits[hit] < 0) {
                    if (list >= m_primitiveLists.size()) throw std::runtime_error("invalid selection portion");
                    if (command.first == CommandElementWithPrimitives && m_currentDrawer) {
                        auto portion =
                            m_currentDrawer->OnCreateShapeSelectionPortion(shape, m_primitiveLists[list], filter);
                        made = portion != nullptr;
                        info.SetPortion(std::move(portion));
                    }
                    // Advances even when no portion was made, so that later negative hits keep
                    // their own lists.
                    ++list;
                }
                // An element logged with primitives is reported only if the drawer made a portion
                // for it; its hit is used up either way.
                if (command.first == CommandElement || made) out.push_back(std::move(info));
                ++hit;
                break;
            }
        }
    }
    m_hits.clear();
    m_primitiveLists.clear();
    m_commands.clear();
    m_filter = nullptr;
    m_currentDrawer = nullptr;
}

CRect KyvPickOperation::GetOriginalPickRect() const
{
    CRect client;
    m_view->GetClientRect(&client);
    const int H = client.Height();
    // Turns rows counted from the top into GL rows counted from the bottom: with a height of 600,
    // rows 100 to 110 become 490 to 500. The rectangle is the clipped one.
    return CRect(m_pickRect.left, H - m_pickRect.bottom, m_pickRect.right, H - m_pickRect.top);
}

}  // namespace Ky
