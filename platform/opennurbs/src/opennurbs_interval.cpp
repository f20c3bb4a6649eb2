/*
 * Implements an ordered pair of doubles that may increase, decrease or hold a single value. Min
 * and Max hide the direction from the set operations, while parameter mapping keeps it. Emptiness
 * is marked by ON_UNSET_VALUE at both ends, a large negative number, so the set operations must
 * treat it apart from real limits. Intersection and Union write their result into the object
 * itself, in increasing order.
 */
#include "opennurbs_interval.h"

#include <algorithm>
#include <limits>
#include <utility>

const ON_Interval ON_Interval::EmptyInterval;
const ON_Interval ON_Interval::ZeroToOne(0.0, 1.0);
const ON_Interval ON_Interval::ZeroToTwoPi(0.0, 2.0 * ON_PI);
const ON_Interval ON_Interval::Nan(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());

void ON_Interval::Destroy()
{
    m_t[0] = m_t[1] = ON_UNSET_VALUE;
}
void ON_Interval::Set(double t0, double t1)
{
    m_t[0] = t0;
    m_t[1] = t1;
}

double ON_Interval::Min() const
{
    if (m_t[0] <= m_t[1]) return m_t[0];
    if (m_t[1] < m_t[0]) return m_t[1];
    // Reached when an end is NaN, since both comparisons are then false.
    return std::numeric_limits<double>::quiet_NaN();
}
double ON_Interval::Max() const
{
    if (m_t[0] <= m_t[1]) return m_t[1];
    if (m_t[1] < m_t[0]) return m_t[0];
    return std::numeric_limits<double>::quiet_NaN();
}
double ON_Interval::Mid() const
{
    return 0.5 * (m_t[0] + m_t[1]);
}
double ON_Interval::Length() const
{
    // Signed: a decreasing interval has a negative length, and an invalid one reports 0.
    return IsValid() ? m_t[1] - m_t[0] : 0.0;
}

// Maps 0 to m_t[0] and 1 to m_t[1] without clamping. On [2,6], x = 0.25 gives 0.75 * 2 + 0.25 * 6
// = 3, and x = 2 gives 10.
double ON_Interval::ParameterAt(double x) const
{
    if (!ON_IS_VALID(x)) return ON_UNSET_VALUE;
    // Equal ends return the exact value, with no rounding from the blend.
    if (m_t[0] == m_t[1]) return m_t[0];
    return (1.0 - x) * m_t[0] + x * m_t[1];
}
ON_Interval ON_Interval::ParameterAt(ON_Interval x) const
{
    return ON_Interval(ParameterAt(x[0]), ParameterAt(x[1]));
}

// Inverse of ParameterAt, also unclamped: on [2,6], 3 gives 0.25. A singleton has no inverse and
// returns its own value, which need not lie between 0 and 1.
double ON_Interval::NormalizedParameterAt(double t) const
{
    if (!ON_IS_VALID(t)) return ON_UNSET_VALUE;
    if (m_t[0] != m_t[1]) return (t == m_t[1]) ? 1.0 : (t - m_t[0]) / (m_t[1] - m_t[0]);
    return m_t[0];
}
ON_Interval ON_Interval::NormalizedParameterAt(ON_Interval t) const
{
    return ON_Interval(NormalizedParameterAt(t[0]), NormalizedParameterAt(t[1]));
}
double ON_Interval::ClampedNormalizedParameterAt(double t) const
{
    if (!ON_IS_VALID(t)) return ON_UNSET_VALUE;
    // Singletons are settled here because NormalizedParameterAt returns the stored value for them:
    // 0 below it, 1 above it and 0.5 on it.
    if (m_t[0] == m_t[1]) return t < m_t[0] ? 0.0 : (t > m_t[0] ? 1.0 : 0.5);
    return std::clamp(NormalizedParameterAt(t), 0.0, 1.0);
}
double ON_Interval::ClampedParameterAt(double x) const
{
    if (!ON_IS_VALID(x)) return ON_UNSET_VALUE;
    return ParameterAt(std::clamp(x, 0.0, 1.0));
}

bool ON_Interval::IsIncreasing() const
{
    // The outer comparisons also keep out both unset markers, and NaN fails them all.
    return ON_UNSET_VALUE < m_t[0] && m_t[0] < m_t[1] && m_t[1] < ON_UNSET_POSITIVE_VALUE;
}
bool ON_Interval::IsDecreasing() const
{
    return ON_UNSET_POSITIVE_VALUE > m_t[0] && m_t[0] > m_t[1] && m_t[1] > ON_UNSET_VALUE;
}
bool ON_Interval::IsInterval() const
{
    return IsIncreasing() || IsDecreasing();
}
bool ON_Interval::IsSingleton() const
{
    return m_t[0] == m_t[1] && ON_IS_VALID(m_t[0]);
}
bool ON_Interval::IsEmptyInterval() const
{
    return m_t[0] == ON_UNSET_VALUE && m_t[1] == ON_UNSET_VALUE;
}
bool ON_Interval::IsEmptySet() const
{
    return IsEmptyInterval();
}
bool ON_Interval::IsValid() const
{
    return ON_IS_VALID(m_t[0]) && ON_IS_VALID(m_t[1]);
}

bool ON_Interval::Includes(double t, bool open) const
{
    if (!ON_IS_VALID(t) || !IsValid()) return false;
    const double a = Min(), b = Max();
    return open ? (a < t && t < b) : (a <= t && t <= b);
}
bool ON_Interval::Includes(const ON_Interval& other, bool proper) const
{
    if (!Includes(other.m_t[0]) || !Includes(other.m_t[1])) return false;
    // A proper subset needs at least one end strictly inside. [0,1] passes against [0,2] because
    // of its end 1, but an interval equal to this one fails.
    return !proper || Includes(other.m_t[0], true) || Includes(other.m_t[1], true);
}

bool ON_Interval::Intersection(const ON_Interval& other)
{
    if (IsEmptyInterval() && other.IsEmptyInterval()) {
        Destroy();
        return false;
    }
    // [0,4] with the decreasing [6,3] gives [3,4]. Touching intervals such as [0,1] and [1,2] give
    // the singleton [1,1], which counts as success, while disjoint ones leave this interval empty.
    const double mn = std::max(Min(), other.Min()), mx = std::min(Max(), other.Max());
    if (mn <= mx && ON_IS_VALID(mn) && ON_IS_VALID(mx)) {
        Set(mn, mx);
        return true;
    }
    Destroy();
    return false;
}
bool ON_Interval::Intersection(const ON_Interval& a, const ON_Interval& b)
{
    *this = a;
    return Intersection(b);
}
bool ON_Interval::Union(const ON_Interval& other)
{
    // Empty operands are handled first, because the unset marker would win std::min and become a
    // limit.
    if (other.IsEmptyInterval()) {
        Set(Min(), Max());
        return !IsEmptyInterval();
    }
    if (IsEmptyInterval()) {
        Set(other.Min(), other.Max());
        return true;
    }
    Set(std::min(Min(), other.Min()), std::max(Max(), other.Max()));
    return true;
}
bool ON_Interval::Union(const ON_Interval& a, const ON_Interval& b)
{
    *this = a;
    return Union(b);
}
bool ON_Interval::Union(double t)
{
    return Union(1, &t);
}
bool ON_Interval::Union(int count, const double* t)
{
    bool rc = false;
    for (int i = 0; t && i < count; ++i) {
        // Invalid values are skipped, so the result is false when no usable value was given.
        if (!ON_IS_VALID(t[i])) continue;
        if (IsEmptyInterval() || !IsValid())
            Set(t[i], t[i]);
        else
            Set(std::min(Min(), t[i]), std::max(Max(), t[i]));
        rc = true;
    }
    return rc;
}

void ON_Interval::Reverse()
{
    // Negates as well as swaps: [1,3] becomes [-3,-1] and stays increasing. Swap only exchanges
    // the ends, giving [3,1].
    if (!IsEmptyInterval()) Set(-m_t[1], -m_t[0]);
}
void ON_Interval::Swap()
{
    std::swap(m_t[0], m_t[1]);
}
bool ON_Interval::MakeIncreasing()
{
    if (IsDecreasing()) Swap();
    // A singleton is left alone and returns false.
    return IsIncreasing();
}
int ON_Interval::Clamp(double& v) const
{
    if (v < m_t[0]) {
        v = m_t[0];
        return -1;
    }
    if (v > m_t[1]) {
        v = m_t[1];
        return 1;
    }
    return 0;
}
bool ON_Interval::Expand(double delta)
{
    if (!IsValid()) return false;
    // Flipping the sign moves the ends outward for a decreasing interval too: [5,2] with delta 1
    // becomes [6,1].
    if (IsDecreasing()) delta = -delta;
    Set(m_t[0] - delta, m_t[1] + delta);
    return true;
}

int ON_Interval::Compare(const ON_Interval& other) const
{
    return ON_CompareDoubleArray(2, m_t, other.m_t);
}
bool ON_Interval::operator==(const ON_Interval& o) const
{
    // Exact comparison, so an interval with a NaN end does not equal even itself.
    return m_t[0] == o.m_t[0] && m_t[1] == o.m_t[1];
}
bool ON_Interval::operator!=(const ON_Interval& o) const
{
    return !(*this == o);
}
