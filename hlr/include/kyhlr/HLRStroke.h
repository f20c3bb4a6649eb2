#pragma once
// Strokes in the screen plane and the ends where they meet, tied together by per-kind link sets.
#include <cstdint>
#include <span>

#include "kyhlr/HLREdgeKinds.h"
#include "kyhlr/HLRObservables.h"
#include "kyhlr/HLRStrokePointers.h"
#include "kyhlr/HLRVector.h"

namespace KyHLR {

class HLRStroke;
class HLRStrokeEnd;
class HLRLongStroke;

// The strokes of one kind linked at one end; an unlinked stroke leaves an empty entry.
// Derived from its entries so that the count fills the spare end of their word.
class HLRLinkedStrokes : private HLRStrokePointers<HLRStroke*> {
public:
    HLRLinkedStrokes() = default;
    HLRLinkedStrokes(HLRLinkedStrokes const&) = delete;
    HLRLinkedStrokes& operator=(HLRLinkedStrokes const&) = delete;
    ~HLRLinkedStrokes();

    void add(HLRStroke& s);
    void remove(HLRStroke& s);
    bool contains(HLRStroke const* s) const;
    // True when no entry holds a stroke, valid or not.
    bool empty() const;
    int validCount() const { return m_validCount; }
    std::span<HLRStroke* const> strokes() const { return {entries().begin(), entries().size()}; }

private:
    friend class HLRStroke;
    using Entries = HLRStrokePointers<HLRStroke*>;
    Entries& entries() { return *this; }
    Entries const& entries() const { return *this; }
    int m_validCount = 0;
};

class HLRStroke : public HLRValidityObservable, public HLREdgeKinds {
public:
    explicit HLRStroke(int kind) : m_kind(kind) {}
    // A copy has the kind, validity and ends, but is in no link set.
    HLRStroke(HLRStroke const& o);
    HLRStroke& operator=(HLRStroke const&) = delete;
    ~HLRStroke() override;

    void setValid(bool valid) override;
    virtual HLRVector2D const& pointNextTo(HLRStrokeEnd const& end) const = 0;
    virtual double length() const;
    virtual bool isForward() const = 0;
    virtual void replaceLinkFrom_to(HLRStrokeEnd* from, HLRStrokeEnd* to) = 0;
    virtual void addStrokeEnd_onAdvice(HLRStrokeEnd const& end, bool atBack) = 0;
    virtual void appendTo_from_onAdvice(HLRLongStroke& target, HLRStrokeEnd const& from, bool atBack) = 0;

    HLRStrokeEnd* oppositeEndOf(HLRStrokeEnd const& e) const;
    bool endsAt(HLRStrokeEnd const& e) const;
    bool hasDeadEndFrom(HLRStrokeEnd const& e) const;

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    HLRStrokeEnd* startEnd() const { return m_pStart; }
    HLRStrokeEnd* endEnd() const { return m_pEnd; }
    void setStartEnd(HLRStrokeEnd* e) { m_pStart = e; }
    void setEndEnd(HLRStrokeEnd* e) { m_pEnd = e; }

private:
    friend class HLRLinkedStrokes;
    int m_kind;
    HLRStrokeEnd* m_pStart = nullptr;
    HLRStrokeEnd* m_pEnd = nullptr;
    HLRStrokePointers<HLRLinkedStrokes*> m_holders;
};

class HLRStrokeEnd : public HLRCompletionObservable, public HLRValidityObservable, public HLREdgeKinds {
public:
    static constexpr int SILHOUETTE_LINKS = 0, FIRST_SHARP_LINKS = 1, SECOND_SHARP_LINKS = 2, HIDDEN_LINKS = 3,
                         FREE_EDGE_LINKS = 4, DIMENSION_LINKS = 5, HIDDEN_FREE_EDGE_LINKS = 6,
                         HIDDEN_DIMENSION_LINKS = 7, NO_LINKS = -1;

    explicit HLRStrokeEnd(HLRVector2D const& p) : m_position(p) {}
    // NOLINTNEXTLINE(bugprone-copy-constructor-init): a copy starts with no observers
    HLRStrokeEnd(HLRStrokeEnd const& o) : m_position(o.m_position) { m_index = o.m_index; }
    HLRStrokeEnd& operator=(HLRStrokeEnd const&) = delete;
    ~HLRStrokeEnd() override = default;

    virtual void addLink(HLRStroke& s);
    virtual HLRLinkedStrokes& linkedStrokes(int kind);
    virtual HLRLinkedStrokes const& linkedStrokes(int kind) const;
    virtual bool isLessThan(HLRStrokeEnd const& other) const = 0;
    virtual void mergeWith(HLRStrokeEnd& other);
    virtual void removeLink(HLRStroke& s);

    HLRLinkedStrokes& links(int slot) { return m_links[slot]; }
    HLRLinkedStrokes const& links(int slot) const { return m_links[slot]; }
    HLRVector2D const& position() const { return m_position; }
    void setPosition(HLRVector2D const& p) { m_position = p; }

    bool m_bStop = false;
    int m_index = -1;

protected:
    // The link set a kind goes to, or NO_LINKS.
    virtual int slotFor(int kind) const = 0;
    virtual char const* illegalPathMessage() const = 0;
    // The slot table shared by both end classes; the sharp sets swap when swapSharp is set.
    static int slotOf(int kind, bool swapSharp);

    HLRVector2D m_position;
    HLRLinkedStrokes m_links[8];
};

}  // namespace KyHLR
