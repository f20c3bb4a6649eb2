/*
 * Tracks which block definitions an expansion is inside and the transform accumulated down to
 * there. Two stacks grow and shrink together, so each successful Enter needs one Leave.
 */
#include "KyxBlockPath.h"

#include <algorithm>
#include <stdexcept>

#include "kyfoundation/Strings.h"

namespace Ky {

namespace {

// Exception texts are in the ANSI code page, as the command base reads them.
std::string Quoted(const std::wstring& name)
{
    std::string narrow;
    ConvertUnicode2MBS(name, narrow);
    return "\"" + narrow + "\"";
}

}  // namespace

void KyxBlockPath::Enter(int index, const std::wstring& name, const ON_Xform& xform)
{
    // Both checks come before the pushes, so a refused Enter changes nothing and must not be
    // paired with Leave. The 64th level is accepted, the 65th refused.
    if (std::find(m_definitions.begin(), m_definitions.end(), index) != m_definitions.end())
        throw std::runtime_error("block definition " + Quoted(name) + " contains itself");
    if (Depth() >= kMaxDepth)
        throw std::runtime_error("block definition " + Quoted(name) + " is nested deeper than " +
                                 std::to_string(kMaxDepth) + " levels");
    m_products.push_back(ComposeBlockPath({Transform(), xform}));
    m_definitions.push_back(index);
}

void KyxBlockPath::Leave()
{
    m_definitions.pop_back();
    m_products.pop_back();
}

// The reference points into the stack; copy it if it must outlive the next Enter or Leave.
const ON_Xform& KyxBlockPath::Transform() const
{
    static const ON_Xform identity(1.0);
    return m_products.empty() ? identity : m_products.back();
}

ON_Xform ComposeBlockPath(const std::vector<ON_Xform>& outermostFirst)
{
    ON_Xform product(1.0);
    for (const ON_Xform& xform : outermostFirst) product = product * xform;
    return product;
}

}  // namespace Ky
