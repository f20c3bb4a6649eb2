#include "kyhlr/HLRLongStroke.h"

#include "kyhlr/HLRError.h"

namespace KyHLR {

HLRVector2D const& HLRLongStroke::pointNextTo(HLRStrokeEnd const& e) const
{
    std::size_t const n = points.size();
    if (&e == endEnd()) return points[n - 2];
    if (&e == startEnd()) return points[1];
    HLRVector2D const ds = startEnd()->position() - e.position(), de = endEnd()->position() - e.position();
    return (ds % ds) > (de % de) ? points[n - 2] : points[1];
}

double HLRLongStroke::length() const
{
    double sum = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) sum += (points[i] - points[i - 1]).length();
    return sum;
}

void HLRLongStroke::replaceLinkFrom_to(HLRStrokeEnd* from, HLRStrokeEnd* to)
{
    if (from == startEnd()) {
        points.pop_front();
        points.push_front(to->position());
        setStartEnd(to);
    } else if (from == endEnd()) {
        points.pop_back();
        points.push_back(to->position());
        setEndEnd(to);
    } else {
        throw HLRError("HLRLongStroke::replaceLinkFrom_to(): Illegal path.", __FILE__, __LINE__);
    }
}

void HLRLongStroke::appendTo_from_onAdvice(HLRLongStroke& target, HLRStrokeEnd const& from, bool atBack)
{
    bool const a = target.endsAt(from), b = endsAt(from);
    target.setKind(target.kind() | kind());
    std::size_t const n = points.size();
    if (atBack != (a == b)) {
        for (std::size_t i = 1; i < n; ++i) target.addPoint(points[i], atBack);
    } else {
        for (std::size_t i = n - 1; i-- > 0;) target.addPoint(points[i], atBack);
    }
    HLRStrokeEnd* o = oppositeEndOf(from);
    if (atBack)
        target.setEndEnd(o);
    else
        target.setStartEnd(o);
}

bool HLRLongStroke::isExtendable() const
{
    return isValid() && !m_bClosed && !hasDeadEndFrom(*startEnd()) && !hasDeadEndFrom(*endEnd());
}

}  // namespace KyHLR
