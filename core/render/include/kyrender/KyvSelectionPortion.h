#pragma once
// The selected part of one picked element as sorted primitive ids. A portion is never changed once
// filled: every set operation makes a new one of the left operand's class.
#include <kymodel/KymShape.h>
#include <kyrender/KyvVboManager.h>

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kyrender/PairSorted.h"

namespace Ky {

class KyvSelectionPortion {
public:
    KyvSelectionPortion() = default;
    KyvSelectionPortion(const KyvSelectionPortion&) = default;
    KyvSelectionPortion(KyvSelectionPortion&&) = default;
    KyvSelectionPortion& operator=(const KyvSelectionPortion&) = default;
    KyvSelectionPortion& operator=(KyvSelectionPortion&&) = default;
    virtual ~KyvSelectionPortion();

    virtual bool IsEmpty(boost::intrusive_ptr<const KymShape> shape) const = 0;
    // Same ids of the same id type; the concrete classes are not compared.
    virtual bool IsSame(std::shared_ptr<const KyvSelectionPortion> other) const = 0;
    // Above this many elements the drawer draws the list from a buffer object.
    virtual size_t GetMinimumCountToUseVbo() const { return 1024; }
    // Both throw "invalid selection portion" when `other` holds ids of another type.
    virtual std::shared_ptr<KyvSelectionPortion> SetUnion(std::shared_ptr<const KyvSelectionPortion> other) const = 0;
    virtual std::shared_ptr<KyvSelectionPortion> SetSymmetricDifference(
        std::shared_ptr<const KyvSelectionPortion> other) const = 0;
    // Every id of `shape` that this portion does not hold.
    virtual std::shared_ptr<KyvSelectionPortion> SetReverse(boost::intrusive_ptr<const KymShape> shape) const = 0;

    // Kept for the drawer's highlighting: the whole list, the list thinned while screening, and the
    // screening counter the thinned one was made for.
    KyvVboHolder m_holder;
    KyvVboHolder m_screenedHolder;
    std::uint64_t m_screeningStamp = 0;
};

template <class T>
class KyvSelectionPortionCommonImpl : public KyvSelectionPortion {
public:
    using IdType = T;

    bool IsEmpty(boost::intrusive_ptr<const KymShape> shape) const override;
    bool IsSame(std::shared_ptr<const KyvSelectionPortion> other) const override;
    std::shared_ptr<KyvSelectionPortion> SetUnion(std::shared_ptr<const KyvSelectionPortion> other) const override;
    std::shared_ptr<KyvSelectionPortion> SetSymmetricDifference(
        std::shared_ptr<const KyvSelectionPortion> other) const override;

    const std::vector<T>& GetIds() const { return m_ids; }
    // Fills the portion; the ids are sorted and duplicates dropped.
    void SetIds(std::vector<T> ids);

protected:
    // An empty portion of the concrete class.
    virtual std::shared_ptr<KyvSelectionPortionCommonImpl<T>> OnNewPortion() const = 0;
    // The number of possible ids of `shape`; throws when the shape is not of the portion's kind.
    virtual size_t OnMaxID(boost::intrusive_ptr<const KymShape> shape) const = 0;

    // The list of a portion being filled by a derived class's operation.
    static std::vector<T>& IdsOf(KyvSelectionPortionCommonImpl& portion) { return portion.m_ids; }

    // Ascending, without duplicates.
    std::vector<T> m_ids;

private:
    const KyvSelectionPortionCommonImpl& SameIdType(const std::shared_ptr<const KyvSelectionPortion>& other) const;
};

extern template class KyvSelectionPortionCommonImpl<unsigned int>;
extern template class KyvSelectionPortionCommonImpl<PairSorted<unsigned int>>;

// Ids 0 ... max - 1.
class KyvSelectionPortionUIntImpl : public KyvSelectionPortionCommonImpl<unsigned int> {
public:
    std::shared_ptr<KyvSelectionPortion> SetReverse(boost::intrusive_ptr<const KymShape> shape) const override;

protected:
    // The complement of the own ids within 0 ... max - 1, into `result`.
    void FillReverse(size_t max, KyvSelectionPortionCommonImpl<unsigned int>& result) const;
};

// Pairs (a, b), a < b < max.
class KyvSelectionPortionUIntPairImpl : public KyvSelectionPortionCommonImpl<PairSorted<unsigned int>> {
public:
    std::shared_ptr<KyvSelectionPortion> SetReverse(boost::intrusive_ptr<const KymShape> shape) const override;
};

}  // namespace Ky
