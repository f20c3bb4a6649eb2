/*
 * Holds a selection inside a shape as a sorted list of distinct ids, either single numbers or
 * sorted pairs. SetIds establishes that order, and comparison, union, symmetric difference and
 * reversal rely on it to work in one pass over the lists. The set operations leave their operands
 * alone and return a new portion made by OnNewPortion, so the derived class chooses the result's
 * type. Reversal also needs the shape, from which OnMaxID takes the upper bound of the ids.
 */
#include "kyrender/KyvSelectionPortion.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Ky {

KyvSelectionPortion::~KyvSelectionPortion() = default;

template <class T>
const KyvSelectionPortionCommonImpl<T>& KyvSelectionPortionCommonImpl<T>::SameIdType(
    const std::shared_ptr<const KyvSelectionPortion>& other) const
{
    // A null pointer fails the cast too and ends in the exception. The cast checks the id type,
    // not the concrete class, so callers must combine portions of one kind.
    const auto* pOther = dynamic_cast<const KyvSelectionPortionCommonImpl<T>*>(other.get());
    if (!pOther) throw std::runtime_error("invalid selection portion");
    return *pOther;
}

template <class T>
bool KyvSelectionPortionCommonImpl<T>::IsEmpty(boost::intrusive_ptr<const KymShape>) const
{
    return m_ids.empty();
}

template <class T>
bool KyvSelectionPortionCommonImpl<T>::IsSame(std::shared_ptr<const KyvSelectionPortion> other) const
{
    if (other.get() == this) return true;
    const auto* pOther = dynamic_cast<const KyvSelectionPortionCommonImpl<T>*>(other.get());
    return pOther && pOther->m_ids == m_ids;
}

template <class T>
std::shared_ptr<KyvSelectionPortion> KyvSelectionPortionCommonImpl<T>::SetUnion(
    std::shared_ptr<const KyvSelectionPortion> other) const
{
    const auto& rOther = SameIdType(other);
    auto result = OnNewPortion();
    // The sum is an upper limit: {1, 3} and {3, 5} reserve four places and give {1, 3, 5}.
    result->m_ids.reserve(m_ids.size() + rOther.m_ids.size());
    std::set_union(m_ids.begin(), m_ids.end(), rOther.m_ids.begin(), rOther.m_ids.end(),
                   std::back_inserter(result->m_ids));
    return result;
}

// Keeps the ids found in exactly one operand, which toggles a selection: {1, 3} with {3, 5} gives
// {1, 5}.
template <class T>
std::shared_ptr<KyvSelectionPortion> KyvSelectionPortionCommonImpl<T>::SetSymmetricDifference(
    std::shared_ptr<const KyvSelectionPortion> other) const
{
    const auto& rOther = SameIdType(other);
    auto result = OnNewPortion();
    result->m_ids.reserve(m_ids.size() + rOther.m_ids.size());
    std::set_symmetric_difference(m_ids.begin(), m_ids.end(), rOther.m_ids.begin(), rOther.m_ids.end(),
                                  std::back_inserter(result->m_ids));
    return result;
}

template <class T>
void KyvSelectionPortionCommonImpl<T>::SetIds(std::vector<T> ids)
{
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    m_ids = std::move(ids);
}

// The member templates are defined in this source file, so an id type needs an instantiation here
// before other sources can link against it.
template class KyvSelectionPortionCommonImpl<unsigned int>;
template class KyvSelectionPortionCommonImpl<PairSorted<unsigned int>>;

void KyvSelectionPortionUIntImpl::FillReverse(size_t max, KyvSelectionPortionCommonImpl<unsigned int>& result) const
{
    auto& out = IdsOf(result);
    // The test keeps the unsigned subtraction from wrapping when more ids are held than max
    // allows.
    if (max > m_ids.size()) out.reserve(max - m_ids.size());
    auto own = m_ids.begin();
    for (size_t id = 0; id < max; ++id) {
        // One cursor suffices because the ids ascend without duplicates: {1, 3} with max 5 gives
        // 0, 2, 4. Ids of max or above are not reached and have no effect.
        if (own != m_ids.end() && *own == id) {
            ++own;
            continue;
        }
        out.push_back(static_cast<unsigned int>(id));
    }
}

std::shared_ptr<KyvSelectionPortion> KyvSelectionPortionUIntImpl::SetReverse(
    boost::intrusive_ptr<const KymShape> shape) const
{
    const size_t max = OnMaxID(shape);
    auto result = OnNewPortion();
    FillReverse(max, *result);
    return result;
}

std::shared_ptr<KyvSelectionPortion> KyvSelectionPortionUIntPairImpl::SetReverse(
    boost::intrusive_ptr<const KymShape> shape) const
{
    const size_t max = OnMaxID(shape);
    auto result = OnNewPortion();
    auto& out = IdsOf(*result);
    if (max < 2) return result;
    // The number of pairs with a < b: max 4 gives 6. It grows with the square of max, and so do
    // the time and memory.
    const size_t pairs = max * (max - 1) / 2;
    if (pairs > m_ids.size()) out.reserve(pairs - m_ids.size());
    auto own = m_ids.begin();
    for (size_t a = 0; a + 1 < max; ++a) {
        for (size_t b = a + 1; b < max; ++b) {
            // Pairs come in ascending order, so the result is sorted as built. Held pairs smaller
            // than this one, such as (1, 1), which the loops do not produce, are passed over so
            // that the cursor cannot stick on them.
            const PairSorted<unsigned int> pair(static_cast<unsigned int>(a), static_cast<unsigned int>(b));
            while (own != m_ids.end() && *own < pair) ++own;
            if (own != m_ids.end() && *own == pair) {
                ++own;
                continue;
            }
            out.push_back(pair);
        }
    }
    return result;
}

}  // namespace Ky
