/*
 * Identifies what is selected: a shape, the instances that lead to it, and optionally a portion of
 * the shape. A stamp taken when the element is set is later compared with a fresh one to notice
 * that the shape has changed. Equality and ordering look at the element and the path alone, while
 * IsSamePortion also compares the portions. The path is either given by the caller or worked out
 * from the element's parents, so the element has to be set first in that case.
 */
#include "kyrender/KyvSelectionInfo.h"

#include <kymodel/KymBody.h>

#include <algorithm>
#include <utility>

#include "kyrender/KyvSelectionPortion.h"

namespace Ky {

// std::exchange leaves the source without element, path, portion or stamp function, where a plain
// move may leave a function object in an unspecified state. The old stamp stays in the source but
// is not consulted without an element.
KyvSelectionInfo::KyvSelectionInfo(KyvSelectionInfo&& other) noexcept
    : m_instancePath(std::exchange(other.m_instancePath, {})),
      m_element(std::exchange(other.m_element, nullptr)),
      m_elementStamp(other.m_elementStamp),
      m_stampFunction(std::exchange(other.m_stampFunction, {})),
      m_portion(std::exchange(other.m_portion, nullptr))
{
}

KyvSelectionInfo& KyvSelectionInfo::operator=(KyvSelectionInfo&& other) noexcept
{
    if (this == &other) return *this;
    m_instancePath = std::exchange(other.m_instancePath, {});
    m_element = std::exchange(other.m_element, nullptr);
    m_elementStamp = other.m_elementStamp;
    m_stampFunction = std::exchange(other.m_stampFunction, {});
    m_portion = std::exchange(other.m_portion, nullptr);
    return *this;
}

KyvSelectionInfo::~KyvSelectionInfo() = default;

bool KyvSelectionInfo::operator==(const KyvSelectionInfo& other) const
{
    return m_element == other.m_element && m_instancePath == other.m_instancePath;
}

// Orders by element, then by path, so two infos are equivalent exactly when operator== holds.
// std::less gives a total order even for pointers to unrelated objects; that order follows
// addresses and can differ between runs.
bool KyvSelectionInfo::operator<(const KyvSelectionInfo& other) const
{
    const std::less<const KymShape*> lessShape;
    if (lessShape(m_element.get(), other.m_element.get())) return true;
    if (lessShape(other.m_element.get(), m_element.get())) return false;
    const std::less<const KymInstance*> lessInstance;
    return std::lexicographical_compare(m_instancePath.begin(), m_instancePath.end(), other.m_instancePath.begin(),
                                        other.m_instancePath.end(),
                                        [&](const auto& a, const auto& b) { return lessInstance(a.get(), b.get()); });
}

void KyvSelectionInfo::Reset()
{
    m_instancePath.clear();
    m_element.reset();
    m_portion.reset();
    m_elementStamp = 0;
}

// The function must be callable when an element is given, as it is called at once. Path and
// portion stay as they were, so a caller switching elements has to renew them.
void KyvSelectionInfo::SetElement(boost::intrusive_ptr<KymShape> element, StampFunction stampFunction)
{
    m_stampFunction = std::move(stampFunction);
    if (element) {
        m_element = std::move(element);
        m_elementStamp = m_stampFunction(m_element);
    } else {
        m_element.reset();
        m_elementStamp = 0;
    }
}

void KyvSelectionInfo::SetInstancePath(const std::vector<boost::intrusive_ptr<KymInstance>>& path)
{
    if (&path != &m_instancePath) m_instancePath = path;
}

// If the stamp was 7 and the function now returns 8, this stays true until NotifyElementChanged
// stores the 8.
bool KyvSelectionInfo::IsElementChanged() const
{
    if (!m_element) return false;
    return m_stampFunction(m_element) != m_elementStamp;
}

void KyvSelectionInfo::NotifyElementChanged()
{
    if (m_element) m_elementStamp = m_stampFunction(m_element);
}

// Climbs from the body to the top assembly, taking the first parent instance at each level. False
// means some level had several parents, so the path is one of several possible. Without an
// element, body or parent the path is empty and the result true.
bool KyvSelectionInfo::AutoSetInstancePath()
{
    m_instancePath.clear();
    if (!m_element) return true;
    const KymBody* pBody = m_element->GetBodyBelongTo();
    if (!pBody || pBody->GetParentInstances().empty()) return true;

    bool bUnique = pBody->GetParentInstances().size() <= 1;
    KymInstance* pInstance = pBody->GetParentInstances().front();
    for (;;) {
        // Instances without a transform are left out of the path.
        if (pInstance->GetTransform()) m_instancePath.emplace_back(pInstance);
        const KymAssembly* pAssembly = pInstance->GetParentAssembly();
        if (!pAssembly || pAssembly->GetParentInstances().empty()) break;
        if (pAssembly->GetParentInstances().size() > 1) bUnique = false;
        pInstance = pAssembly->GetParentInstances().front();
    }
    // Collected from the inside out, the path is stored outermost first.
    std::reverse(m_instancePath.begin(), m_instancePath.end());
    return bUnique;
}

bool KyvSelectionInfo::IsSamePortion(const KyvSelectionInfo& other) const
{
    if (!(*this == other)) return false;
    if (!m_portion) return !other.m_portion;
    if (!other.m_portion) return false;
    if (m_portion == other.m_portion) return true;
    return m_portion->IsSame(other.m_portion);
}

}  // namespace Ky
