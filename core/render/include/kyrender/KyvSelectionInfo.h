#pragma once
#include <kymodel/KymInstance.h>
#include <kymodel/KymShape.h>

#include <boost/intrusive_ptr.hpp>
#include <boost/operators.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ky {

class KyvSelectionPortion;

// One picked element: the shape, the transform-bearing instances above it (root-most first), the
// selected part of it (null: the whole shape) and the change stamp it had when it was picked.
class KyvSelectionInfo : boost::equality_comparable<KyvSelectionInfo>, boost::less_than_comparable<KyvSelectionInfo> {
public:
    using StampFunction = std::function<int64_t(boost::intrusive_ptr<KymShape>)>;

    KyvSelectionInfo() = default;
    KyvSelectionInfo(const KyvSelectionInfo&) = default;
    KyvSelectionInfo& operator=(const KyvSelectionInfo&) = default;
    // The source keeps its stamp value; everything else it held is left empty.
    KyvSelectionInfo(KyvSelectionInfo&& other) noexcept;
    KyvSelectionInfo& operator=(KyvSelectionInfo&& other) noexcept;
    ~KyvSelectionInfo();

    // Same element object and the same instances in the same order; portions and stamps do not count.
    bool operator==(const KyvSelectionInfo& other) const;
    // By element address, then by instance path (lexicographic by address); the portion does not count.
    bool operator<(const KyvSelectionInfo& other) const;

    // Empties the record; the stamp function stays.
    void Reset();
    boost::intrusive_ptr<KymShape> GetElement() const { return m_element; }
    // Takes the element's current stamp through `stampFunction` (std::bad_function_call when it is empty).
    void SetElement(boost::intrusive_ptr<KymShape> element, StampFunction stampFunction);
    const std::vector<boost::intrusive_ptr<KymInstance>>& GetInstancePath() const { return m_instancePath; }
    void SetInstancePath(const std::vector<boost::intrusive_ptr<KymInstance>>& path);
    std::shared_ptr<KyvSelectionPortion> GetPortion() const { return m_portion; }
    void SetPortion(std::shared_ptr<KyvSelectionPortion> portion) { m_portion = std::move(portion); }
    int64_t GetElementStamp() const { return m_elementStamp; }

    // Whether the element was modified since it was set or last confirmed.
    bool IsElementChanged() const;
    // Confirms the record as current.
    void NotifyElementChanged();
    // Rebuilds the path from the model, following the first placement at every level; true when
    // that path is the only one.
    bool AutoSetInstancePath();
    // Same element and path, and the same selected part.
    bool IsSamePortion(const KyvSelectionInfo& other) const;

private:
    std::vector<boost::intrusive_ptr<KymInstance>> m_instancePath;
    boost::intrusive_ptr<KymShape> m_element;
    int64_t m_elementStamp = 0;
    StampFunction m_stampFunction;
    std::shared_ptr<KyvSelectionPortion> m_portion;
};

}  // namespace Ky
