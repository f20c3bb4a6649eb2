#pragma once
// Ordered tables of parameter values in which two values closer than a tolerance are the same key.
// Plain ordered containers: a look-up of x takes the smallest key above x - tolerance and hits when that
// key lies below x + tolerance.
#include <map>
#include <set>

namespace Ky::Tessellator {

template <class Container>
class TolerantTable {
public:
    using const_iterator = typename Container::const_iterator;

    const_iterator Find(double x) const
    {
        auto it = m_entries.upper_bound(x - m_tolerance);
        return it != m_entries.end() && KeyOf(*it) < x + m_tolerance ? it : m_entries.end();
    }
    bool Contains(double x) const { return Find(x) != m_entries.end(); }
    const_iterator end() const { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    std::size_t size() const { return m_entries.size(); }

    double m_tolerance = 1e-10;

protected:
    static double KeyOf(double key) { return key; }
    template <class Pair>
    static double KeyOf(Pair const& entry)
    {
        return entry.first;
    }

    Container m_entries;
};

class TolerantSet : public TolerantTable<std::set<double>> {
public:
    // Adds x unless an entry within the tolerance is there.
    void Insert(double x)
    {
        if (!Contains(x)) m_entries.insert(x);
    }
};

template <class Value>
class TolerantMap : public TolerantTable<std::map<double, Value>> {
public:
    // Find or insert: a hit keeps its key and takes the new value.
    void Insert(double x, Value value)
    {
        auto it = this->Find(x);
        if (it == this->m_entries.end())
            this->m_entries.emplace(x, value);
        else
            this->m_entries.find(it->first)->second = value;
    }
};

}  // namespace Ky::Tessellator
