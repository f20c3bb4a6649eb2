#pragma once
// BOMInstance: the model instance made for every instance record of a placement file. It knows whether it shows a
// part or an assembly and which exploded-view moves belong to it.
#include <kymodel/KymInstance.h>
#include <kymodel/KymPolyline.h>

#include <vector>

class BOMInstance : public Ky::KymInstance {
    DECLARE_SERIAL(BOMInstance)
    friend class Ky::KymModel;

public:
    // Stored values: -1 until the model builder sets it, 0 an assembly, 1 a part.
    enum Type : int { Unknown = -1, Assembly = 0, Part = 1 };

    ~BOMInstance() override;

    Type GetType() const { return m_type.Get(); }
    // Counted on the wrapper, and the instance is told before the value changes.
    void SetType(Type type) { m_type = type; }
    std::uint32_t GetTypeChangedCount() const { return m_type.GetChangedCount(); }

    // The move-line polylines of the instance's moves, in the order the moves were made; the first
    // GetAppliedMoveCount() of them are applied to its position.
    const std::vector<boost::intrusive_ptr<Ky::KymPolyline>>& GetMoveLines() const { return m_moveLines; }
    std::vector<boost::intrusive_ptr<Ky::KymPolyline>>& GetModifiableMoveLines() { return m_moveLines; }
    int GetAppliedMoveCount() const { return m_nAppliedMoveCount; }
    void SetAppliedMoveCount(int count) { m_nAppliedMoveCount = count; }

protected:
    BOMInstance();
    // Copies the instance part and the type; a copy starts without move lines.
    boost::intrusive_ptr<Ky::KymModelObject> OnDuplicate(Ky::KyuDuplicateMap& map,
                                                         boost::intrusive_ptr<Ky::KymModel> model) const override;

private:
    Ky::KymMemberWrapper<Type> m_type{this, Unknown};
    std::vector<boost::intrusive_ptr<Ky::KymPolyline>> m_moveLines;
    int m_nAppliedMoveCount = 0;
};
