#pragma once
// A pick pass: the model is drawn once more into a narrowed projection while the drawer reports every shape it
// draws; the kinds let the GL record which element ids (and primitive ids) fall into the pick rectangle, and
// Retrieve turns them into selection records with their instance paths and portions.
#include <atltypes.h>

#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ky {

class KyvView;
class KyvModelDrawer;
class KymShape;
class KymInstance;
class KycPickFilter;
class KyvSelectionInfo;

class KyvPickOperation {
public:
    // The GL primitives of the batch the drawer is about to draw.
    enum Primitive : std::int32_t { PrimitivePoint = 0, PrimitiveLine = 1, PrimitiveTriangle = 2, PrimitiveNone = 3 };

    // The drawing order of a pass, replayed by Retrieve.
    enum CommandKind : std::int32_t {
        CommandSetDrawer = 0,              // object: the KyvModelDrawer
        CommandPushInstance = 1,           // object: the KymInstance
        CommandPopInstance = 2,            // object: the KymInstance
        CommandElement = 3,                // object: the KymShape, picked as a whole
        CommandElementWithPrimitives = 4,  // object: the KymShape, picked per primitive
    };
    using Command = std::pair<CommandKind, void*>;

    // GL selection when asked for; else the colour buffer for the front only, or the storage buffer for every
    // hit, when the GL has them; GL selection otherwise and when building the first choice's shaders fails.
    static std::shared_ptr<KyvPickOperation> Create(KyvView* view, bool onlyFront, bool glSelect);

    KyvPickOperation(const KyvPickOperation&) = default;
    KyvPickOperation& operator=(const KyvPickOperation&) = default;
    virtual ~KyvPickOperation();

    virtual bool IsOnlyFront() const = 0;
    // The drawer then draws per-primitive elements one primitive at a time with the primitive id as a GL name.
    virtual bool IsGLSelect() const = 0;

    // False when the rectangle (client pixels, y down) lies outside the client area. Throws "invalid pick"
    // while a GL context is current in the thread. From here to EndPick the view's context is current.
    bool BeginPick(KyvView* view, const CRect& rect, const KycPickFilter* filter);
    // Around the children of every instance that carries a transform.
    void PushInstance(boost::intrusive_ptr<KymInstance> instance);
    void PopInstance(boost::intrusive_ptr<KymInstance> instance);
    // Before every batch: a shape starts a new element (count 0: picked as a whole), a null shape continues the
    // current one. Ids written for the batch are its primitive index plus `primitiveIdOffset`. False: skip it.
    bool PickShape(boost::intrusive_ptr<KymShape> shape, Primitive primitive, unsigned int primitiveCount,
                   KyvModelDrawer* drawer, unsigned int primitiveIdOffset);
    // True when the pass is complete; false asks for the pass again from BeginPick. The context is released
    // either way.
    bool EndPick();
    // Appends one record per retrieved element in drawing order; the recorded data is cleared.
    void Retrieve(std::vector<KyvSelectionInfo>& out);

    const KycPickFilter* GetFilter() const { return m_filter; }
    bool IsPicking() const { return m_picking; }
    // After user clip planes were enabled or disabled during the pass.
    void SyncClipSetting();

protected:
    KyvPickOperation() = default;

    virtual void OnInitializeShader() = 0;
    // At BeginPick, with the pass matrices set.
    virtual void OnInitializeBuffer() = 0;
    // At EndPick: fills the hit list; false asks for another pass.
    virtual bool OnRetrieveFromBuffer() = 0;
    // At every PickShape; false tells the drawer to skip the batch.
    virtual bool OnChangePrimitive() = 0;
    // When the shape, the primitive kind or the clip setting changed.
    virtual void OnChangeCurrentPO();

    // The clipped pick rectangle in GL window coordinates (y up).
    CRect GetOriginalPickRect() const;

    KyvView* m_view = nullptr;
    CRect m_pickRect{0, 0, 0, 0};
    std::uint32_t m_elementId = 0;
    Primitive m_primitive = PrimitiveNone;
    KymShape* m_currentShape = nullptr;
    bool m_clipEnabled = false;
    std::uint32_t m_primitiveIdOffset = 0;
    std::uint32_t m_primitiveCount = 0;
    // Ascending element ids (1-based among the element commands), each once; -id owns the next primitive list.
    std::vector<std::int32_t> m_hits;
    std::vector<std::vector<unsigned int>> m_primitiveLists;
    std::vector<Command> m_commands;
    ON_Xform m_savedModelView{1.0};
    ON_Xform m_savedProjection{1.0};
    CRect m_savedViewport{0, 0, 0, 0};
    const KycPickFilter* m_filter = nullptr;
    KyvModelDrawer* m_currentDrawer = nullptr;
    bool m_picking = false;
    // The rectangle as it was passed in, before clipping: the pass matrix and viewport are made from it.
    CRect m_requestedRect{0, 0, 0, 0};

private:
    // Matrices restored, the context released and the pass closed; for EndPick and every failed way out.
    void ClosePass();
};

}  // namespace Ky
