/*
 * Counts the nodes and values a scene would hold if each shared node were copied out at every use,
 * without making the copies. ExpandedSize adds up the roots through one Measure, which remembers
 * each node's total, so shared nodes are walked once. Sums stop at the caller's cap, and
 * ExpansionLimit supplies the limit that callers compare against.
 */
#include "VRMLExpansion.h"

#include <algorithm>
#include <unordered_map>

namespace Ky::VRMLImporterNS {

namespace {

std::uint64_t AddSaturating(std::uint64_t a, std::uint64_t b, std::uint64_t cap)
{
    // Comparing with cap - a avoids a sum that could wrap: with cap 100, a 70 and b 40, 40 >= 30
    // gives 100.
    return a >= cap || b >= cap - a ? cap : a + b;
}

// The element count of a multiple value other than a node list (0 for single values).
std::uint64_t ValueCount(const boost::any& value)
{
    if (const auto* v = boost::any_cast<std::vector<int>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<double>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<std::wstring>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<SFVec2f>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<SFVec3f>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<SFColor>>(&value)) return v->size();
    if (const auto* v = boost::any_cast<std::vector<SFRotation>>(&value)) return v->size();
    return 1;
}

class Measure {
public:
    explicit Measure(std::uint64_t cap) : m_cap(cap) {}

    std::uint64_t Size(const NodePtr& node)
    {
        if (!node) return 1;
        // A shared node costs one lookup after its first visit but still adds its full size: a
        // parent using a child of size 5 twice counts 1 + 5 + 5 = 11.
        const auto known = m_sizes.find(node.get());
        if (known != m_sizes.end()) return known->second;
        std::uint64_t size = OwnSize(*node);
        for (const auto& [name, value] : node->m_fields) {
            if (const auto* child = boost::any_cast<NodePtr>(&value)) {
                size = AddSaturating(size, Size(*child), m_cap);
            } else if (const auto* children = boost::any_cast<std::vector<NodePtr>>(&value)) {
                for (const auto& c : *children) size = AddSaturating(size, Size(c), m_cap);
            }
            // Further fields cannot change the outcome once the cap is reached.
            if (size >= m_cap) break;
        }
        m_sizes.emplace(node.get(), size);
        return size;
    }

private:
    std::uint64_t m_cap;
    std::unordered_map<const Node*, std::uint64_t> m_sizes;
};

}  // namespace

std::uint64_t OwnSize(const Node& node)
{
    // The node itself counts as one; a list of three colours then adds 3 and a single number 1.
    std::uint64_t size = 1;
    for (const auto& [name, value] : node.m_fields)
        if (!boost::any_cast<NodePtr>(&value) && !boost::any_cast<std::vector<NodePtr>>(&value))
            size += ValueCount(value);
    return size;
}

std::uint64_t ExpandedSize(const std::vector<NodePtr>& roots, std::uint64_t cap)
{
    Measure measure(cap);
    std::uint64_t total = 0;
    for (const auto& root : roots) {
        total = AddSaturating(total, measure.Size(root), cap);
        if (total >= cap) break;
    }
    return total;
}

std::uint64_t ExpansionLimit(const VRMLImporter& importer)
{
    const std::uint64_t parsed = importer.GetParsedCount();
    // The division guards the multiplication against overflow. 1,000 parsed items give the floor
    // of 10,000,000; 1,000,000 give 16,000,000.
    return std::max<std::uint64_t>(parsed > UINT64_MAX / 16 ? UINT64_MAX : 16 * parsed, 10'000'000);
}

}  // namespace Ky::VRMLImporterNS
