#pragma once
// The chain of block definitions that the expansion of one placed block reference runs through, outermost first,
// and the product of the transforms of the references along it. openNURBS transforms act on column vectors, so the
// outermost reference's transform stands on the left and the innermost acts first, as in an instance path.
#include <string>
#include <vector>

#include "opennurbs.h"

namespace Ky {

class KyxBlockPath {
public:
    static constexpr int kMaxDepth = 64;

    // Goes into definition `index`, named `name`, through a reference placed by `xform`. A definition already on the
    // chain (one that reaches itself) and a chain deeper than kMaxDepth are refused with std::runtime_error naming the
    // definition.
    void Enter(int index, const std::wstring& name, const ON_Xform& xform);
    void Leave();
    int Depth() const { return static_cast<int>(m_definitions.size()); }
    // T(outermost) * ... * T(innermost); the identity outside every definition.
    const ON_Xform& Transform() const;

private:
    std::vector<int> m_definitions;
    std::vector<ON_Xform> m_products;  // the product down to each depth
};

// T(outermost) * ... * T(innermost) of a chain of block references' transforms.
ON_Xform ComposeBlockPath(const std::vector<ON_Xform>& outermostFirst);

}  // namespace Ky
