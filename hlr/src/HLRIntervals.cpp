#include "kyhlr/HLRIntervals.h"

#include <algorithm>

namespace KyHLR {

namespace {

// The ends keep an exact 1.0 and the starts an exact 0.0: the edge's own end points are not fuzzy.
void mergeEnds(HLRInterval& x, HLRInterval const& y)
{
    if (x.end == 1.0) return;
    double const lo = std::max(x.end - x.endHalfWidth, y.end - y.endHalfWidth);
    double const hi = std::max(x.end + x.endHalfWidth, y.end + y.endHalfWidth);
    x.end = (hi + lo) / 2;
    x.endHalfWidth = (hi - lo) / 2;
}

void mergeStarts(HLRInterval& x, HLRInterval const& y)
{
    if (x.start == 0.0) return;
    double const lo = std::min(x.start - x.startHalfWidth, y.start - y.startHalfWidth);
    double const hi = std::min(x.start + x.startHalfWidth, y.start + y.startHalfWidth);
    x.start = (hi + lo) / 2;
    x.startHalfWidth = (hi - lo) / 2;
}

void takeStart(HLRInterval& to, HLRInterval const& from)
{
    to.start = from.start;
    to.startHalfWidth = from.startHalfWidth;
}

}  // namespace

void HLRIntervals::insert(HLRInterval in)
{
    std::vector<HLRInterval>& intervals = m_intervals;
    auto it = intervals.begin();
    while (it != intervals.end()) {
        HLRInterval& b = *it;
        double const sIm = in.start - in.startHalfWidth, sIp = in.start + in.startHalfWidth;
        double const eIm = in.end - in.endHalfWidth, eIp = in.end + in.endHalfWidth;
        double const sBm = b.start - b.startHalfWidth, sBp = b.start + b.startHalfWidth;
        double const eBm = b.end - b.endHalfWidth, eBp = b.end + b.endHalfWidth;
        if (sBm > sIp) {
            if (sBm > eIp) {  // B wholly after I
                intervals.insert(it, in);
                return;
            }
            if (sBp >= eIm) {  // B starts where I ends
                takeStart(b, in);
                return;
            }
            if (eBm > eIp) {  // B starts inside I and ends after it
                takeStart(b, in);
                return;
            }
            if (eBp >= eIm) mergeEnds(in, b);  // B ends where I ends; otherwise B lies inside I
            it = intervals.erase(it);
            continue;
        }
        if (sBp >= sIm) {  // same start
            if (eBm > eIp) {
                mergeStarts(b, in);
                return;
            }
            mergeStarts(in, b);
            if (eBp >= eIm) mergeEnds(in, b);
            it = intervals.erase(it);
            continue;
        }
        if (eBm > sIp) {            // B starts before I
            if (eBm > eIp) return;  // and contains it
            takeStart(in, b);
            if (eBp >= eIm) mergeEnds(in, b);
            it = intervals.erase(it);
            continue;
        }
        if (eBp >= sIm) {  // B ends where I starts
            takeStart(in, b);
            it = intervals.erase(it);
            continue;
        }
        ++it;  // B wholly before I
    }
    intervals.push_back(in);
}

}  // namespace KyHLR
