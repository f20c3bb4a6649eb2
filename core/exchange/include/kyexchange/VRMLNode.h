#pragma once
// The parsed form of a VRML 2.0 scene: nodes holding the fields their file wrote, and the declarations of the node
// types (kind, field type, name, default) that the importer keeps in its table.
#include <boost/any.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Ky::VRMLImporterNS {

struct SFVec2f {
    double x, y;
};
struct SFVec3f {
    double x, y, z;
};
struct SFColor {
    double r, g, b;
};
struct SFRotation {
    SFRotation() = default;
    SFRotation(double ax, double ay, double az, double a) : x(ax), y(ay), z(az), angle(a) {}
    double x = 0.0, y = 0.0, z = 0.0, angle = 0.0;
};

enum InterfaceKind : int { field = 0, eventIn = 1, eventOut = 2, exposedField = 3 };

class InterfaceClass {
public:
    InterfaceClass() = default;
    InterfaceClass(InterfaceKind kind, std::wstring type, std::wstring name)
        : m_kind(kind), m_type(std::move(type)), m_name(std::move(name))
    {
    }
    InterfaceClass(InterfaceKind kind, std::wstring type, std::wstring name, const boost::any& value)
        : m_kind(kind), m_type(std::move(type)), m_name(std::move(name)), m_value(value)
    {
    }

    InterfaceKind m_kind = field;
    std::wstring m_type;
    std::wstring m_name;
    boost::any m_value;
};

// A node type's declarations are ordered by name alone; looked up by name directly.
struct InterfaceNameLess {
    using is_transparent = void;
    bool operator()(const InterfaceClass& a, const InterfaceClass& b) const { return a.m_name < b.m_name; }
    bool operator()(const InterfaceClass& a, const std::wstring& b) const { return a.m_name < b; }
    bool operator()(const std::wstring& a, const InterfaceClass& b) const { return a < b.m_name; }
};

using InterfaceSet = std::set<InterfaceClass, InterfaceNameLess>;
using NodeTypeTable = std::map<std::wstring, InterfaceSet>;

class Node {
public:
    explicit Node(std::wstring typeName) : m_typeName(std::move(typeName)) {}
    virtual ~Node() = default;

    const std::wstring m_typeName;
    std::map<std::wstring, boost::any> m_fields;
};

using NodePtr = std::shared_ptr<Node>;

// Thrown when a field is neither written nor declared (also for a node type missing from the table).
struct unknown_node_field {};

}  // namespace Ky::VRMLImporterNS
