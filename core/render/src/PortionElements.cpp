// The element lists and buffers that highlight a selection portion: small portions from client memory, larger
// ones from buffers the portion keeps, thinned once per screening-operator change while the drawer screens.
#include "kyrender/PortionElements.h"

#include <boost/numeric/conversion/cast.hpp>

#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvModelDrawerDisplayCache.h"
#include "kyrender/KyvModelDrawerStatus.h"
#include "kyrender/KyvSelectionPortions.h"
#include "kyrender/KyvVboManager.h"

namespace Ky {

namespace {

// These overloads let Elements treat a list of buffers and a single buffer alike.
bool IsEmpty(const std::vector<KyvVboHolder>& holders)
{
    return holders.empty();
}
bool IsEmpty(const KyvVboHolder& holder)
{
    return !holder.IsValid();
}
void Clear(std::vector<KyvVboHolder>& holders)
{
    holders.clear();
}
void Clear(KyvVboHolder& holder)
{
    holder.Reset();
}

// Chooses between the whole id list and a thinned one. On return, elements is set when the ids
// themselves are needed, and holders when buffers are to be used; holders alone means that the
// buffers are already filled. The returned pointer owns the thinned list that elements refers to,
// so the caller must keep it while reading elements. For the whole list it is null, because the
// ids belong to the portion.
template <class T, class Holders>
std::shared_ptr<const std::vector<T>> Elements(KyvModelDrawer* drawer, unsigned kind, KyvSelectionPortion& portion,
                                               const std::vector<T>& ids, Holders& full, Holders& screened,
                                               boost::optional<const std::vector<T>&>& elements, Holders*& holders)
{
    elements = boost::none;
    holders = nullptr;
    const unsigned count = boost::numeric_cast<unsigned>(ids.size());
    const auto op = drawer->GetScreeningOperator();
    const std::uint64_t stamp = drawer->GetStatus()->GetScreeningOperatorCount();
    bool thin = false;
    unsigned m = count;
    if (drawer->IsScreening() && op) {
        // Buffers made under another operator count hold a thinning that no longer applies, so
        // they are emptied and made anew.
        if (portion.m_screeningStamp != stamp) Clear(screened);
        if (IsEmpty(screened)) {
            m = op->GetScreenedCount(kind, true, count);
            thin = m != count;
        } else {
            // Filled buffers with the current stamp already hold the thinned ids, so no count is
            // asked for and no list is built.
            thin = true;
        }
    }
    if (!thin) {
        if (IsEmpty(full)) elements = ids;
        // The count must exceed the minimum: with a minimum of 1000, 1000 ids use no buffer and
        // 1001 do.
        if (portion.GetMinimumCountToUseVbo() < count) holders = &full;
        return nullptr;
    }
    std::shared_ptr<std::vector<T>> thinned;
    if (IsEmpty(screened)) {
        thinned = std::make_shared<std::vector<T>>();
        // Takes evenly spaced ids: for count 10 and m 4 the step is 2.5, and the indices are 0, 2,
        // 5 and 7. The tiny start value keeps rounding from dropping x just below a whole number,
        // which would pick the index before or add one id too many at the end.
        const double step = static_cast<double>(count) / m;
        for (double x = 1e-8; x < count; x += step) thinned->push_back(ids[static_cast<std::size_t>(x)]);
        portion.m_screeningStamp = stamp;
        elements = *thinned;
    }
    holders = &screened;
    return thinned;
}

}  // namespace

template <class Portion>
std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer* drawer, unsigned kind, Portion* portion, boost::optional<const std::vector<unsigned>&>& elements,
    std::vector<KyvVboHolder>*& holders)
{
    return Elements(drawer, kind, *portion, portion->GetIds(), portion->m_holders, portion->m_screenedHolders, elements,
                    holders);
}

// The template's body is here and not in a header, so each portion type that callers use needs its
// own instantiation to link.
template std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer*, unsigned, KyvMeshSelectionTrianglePortion*, boost::optional<const std::vector<unsigned>&>&,
    std::vector<KyvVboHolder>*&);
template std::shared_ptr<const std::vector<unsigned>> GetPortionTriangleElements(
    KyvModelDrawer*, unsigned, KyvPointSetSelectionPortion*, boost::optional<const std::vector<unsigned>&>&,
    std::vector<KyvVboHolder>*&);

std::shared_ptr<const std::vector<PairSorted<unsigned>>> GetPortionEdgeElements(
    KyvModelDrawer* drawer, unsigned kind, KyvMeshSelectionEdgePortion* portion,
    boost::optional<const std::vector<PairSorted<unsigned>>&>& elements, KyvVboHolder*& holder)
{
    return Elements(drawer, kind, *portion, portion->GetIds(), portion->m_holder, portion->m_screenedHolder, elements,
                    holder);
}

std::shared_ptr<const std::vector<unsigned>> GetPortionVertexElements(
    KyvModelDrawer* drawer, unsigned kind, KyvMeshSelectionVertexPortion* portion,
    boost::optional<const std::vector<unsigned>&>& elements, KyvVboHolder*& holder)
{
    return Elements(drawer, kind, *portion, portion->GetIds(), portion->m_holder, portion->m_screenedHolder, elements,
                    holder);
}

}  // namespace Ky
