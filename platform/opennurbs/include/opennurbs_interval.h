#pragma once
// A parameter interval [m_t[0], m_t[1]]; decreasing intervals are legal values.
#include "opennurbs_defines.h"

class ON_Interval {
public:
    double m_t[2];

    // The empty interval (both ends unset).
    constexpr ON_Interval() : m_t{ON_UNSET_VALUE, ON_UNSET_VALUE} {}
    constexpr ON_Interval(double t0, double t1) : m_t{t0, t1} {}

    static const ON_Interval EmptyInterval;
    static const ON_Interval ZeroToOne;
    static const ON_Interval ZeroToTwoPi;
    static const ON_Interval Nan;

    double& operator[](int i) { return m_t[i <= 0 ? 0 : 1]; }
    double operator[](int i) const { return m_t[i <= 0 ? 0 : 1]; }

    void Destroy();
    void Set(double t0, double t1);
    double Min() const;
    double Max() const;
    double Mid() const;
    double Length() const;
    double ParameterAt(double normalized_parameter) const;
    ON_Interval ParameterAt(ON_Interval normalized_interval) const;
    double NormalizedParameterAt(double interval_parameter) const;
    ON_Interval NormalizedParameterAt(ON_Interval interval_parameter) const;
    double ClampedNormalizedParameterAt(double interval_parameter) const;
    double ClampedParameterAt(double normalized_parameter) const;

    bool IsIncreasing() const;
    bool IsDecreasing() const;
    bool IsInterval() const;
    bool IsSingleton() const;
    bool IsEmptyInterval() const;
    bool IsEmptySet() const;
    bool IsValid() const;

    bool Includes(double t, bool bTestOpenInterval = false) const;
    bool Includes(const ON_Interval& other, bool bProperSubSet = false) const;

    bool Intersection(const ON_Interval& other);
    bool Intersection(const ON_Interval& a, const ON_Interval& b);
    bool Union(const ON_Interval& other);
    bool Union(const ON_Interval& a, const ON_Interval& b);
    bool Union(double t);
    bool Union(int count, const double* t);

    void Reverse();
    void Swap();
    bool MakeIncreasing();
    int Clamp(double& v) const;
    bool Expand(double delta);

    int Compare(const ON_Interval& other) const;
    bool operator==(const ON_Interval& other) const;
    bool operator!=(const ON_Interval& other) const;
};
