// A diagnostic XML-like text of what the VRML reader parsed; values of seven field types are written.
#include <ostream>

#include "VRMLExpansion.h"
#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

namespace {

// Walks the node graph depth first and indents by two spaces a level. PrintNode and PrintValue
// call each other through Child, and a node used in several places is written in full at each of
// them, which is why Print measures the scene beforehand.
class VRMLDumpWriter {
public:
    VRMLDumpWriter(std::wostream& out, const VRMLImporter& importer) : m_out(out), m_importer(importer) {}

    void Indent(unsigned level)
    {
        for (unsigned k = 0; k < level; ++k) m_out << "  ";
    }

    void Null(unsigned level)
    {
        Indent(level);
        m_out << "null\n";
    }

    // An empty reference still gets a line, so the entries of a node list keep their positions in
    // the dump.
    void Child(const NodePtr& node, unsigned level)
    {
        if (node)
            PrintNode(*node, level);
        else
            Null(level);
    }

    // The pointer form of any_cast gives null for another type instead of throwing, so a value
    // that does not match its declared type is left out and the dump goes on.
    template <class T>
    static const T* As(const boost::any& value)
    {
        return boost::any_cast<T>(&value);
    }

    void PrintNode(const Node& node, unsigned level)
    {
        Indent(level);
        m_out << "<" << node.m_typeName << ">\n";
        for (const auto& [name, value] : node.m_fields) {
            Indent(level + 1);
            m_out << "<" << name << ">\n";
            std::wstring type;
            // The value itself does not tell its VRML type, so the node type's declaration is
            // asked. A field without a declaration keeps its pair of tags with nothing between
            // them.
            if (m_importer.FindFieldType(node.m_typeName, name, type)) PrintValue(type, value, level + 2);
            Indent(level + 1);
            m_out << "</" << name << ">\n";
        }
        Indent(level);
        m_out << "</" << node.m_typeName << ">\n";
    }

    // The declared name picks the C++ type to look for, and both must agree before a line is
    // written. Types without a branch print nothing.
    void PrintValue(const std::wstring& type, const boost::any& value, unsigned level)
    {
        if (type == L"MFNode") {
            if (const auto* v = As<std::vector<NodePtr>>(value))
                for (const auto& child : *v) Child(child, level);
        } else if (type == L"SFNode") {
            if (const auto* v = As<NodePtr>(value)) Child(*v, level);
        } else if (type == L"SFFloat") {
            if (const auto* v = As<double>(value)) {
                Indent(level);
                m_out << *v << "\n";
            }
        } else if (type == L"SFColor") {
            if (const auto* v = As<SFColor>(value)) {
                Indent(level);
                m_out << "(" << v->r << ", " << v->g << ", " << v->b << ")\n";
            }
        } else if (type == L"MFVec3f") {
            if (const auto* v = As<std::vector<SFVec3f>>(value))
                for (const auto& p : *v) {
                    Indent(level);
                    m_out << "(" << p.x << ", " << p.y << ", " << p.z << ")\n";
                }
        } else if (type == L"MFInt32") {
            if (const auto* v = As<std::vector<int>>(value))
                for (const int i : *v) {
                    Indent(level);
                    m_out << i << "\n";
                }
        } else if (type == L"SFBool") {
            if (const auto* v = As<bool>(value)) {
                Indent(level);
                m_out << (*v ? "TRUE\n" : "FALSE\n");
            }
        }
    }

private:
    // Both are references, so the stream and the importer must outlive the writer.
    std::wostream& m_out;
    const VRMLImporter& m_importer;
};

}  // namespace

void VRMLImporter::Print(std::wostream& out) const
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    out << "<vrml>\n";
    // A DEF/USE graph that would expand past the conversion's limit is not dumped.
    const std::uint64_t limit = ExpansionLimit(*this);
    // The cap is one above the limit so that a scene of exactly the limit can be told from a
    // larger one: with a limit of 10,000,000 the count of a larger scene stops at 10,000,001 and
    // the test fails. The output is then just the empty vrml element.
    if (ExpandedSize(m_rootNodes, limit + 1) <= limit) {
        VRMLDumpWriter writer(out, *this);
        for (const auto& root : m_rootNodes) writer.Child(root, 1);
    }
    out << "</vrml>\n";
}

}  // namespace Ky::VRMLImporterNS
