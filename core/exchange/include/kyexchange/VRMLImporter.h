#pragma once
// The VRML 2.0 reader: a file, plain or gzip-compressed, parsed into node trees with a table of the node types and
// of the file's prototypes. Routes, IS connections, EXTERNPROTO URLs and script interfaces are read and dropped.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kyexchange/VRMLNode.h"

namespace Ky::VRMLImporterNS {

class VRMLTokenizer;

struct reach_eof {};
struct unexpected_token {
    std::wstring m_text;
};
struct illegal_field_type {
    std::wstring m_text;
};
struct invalid_def_declaration {};
struct invalid_SFNode_value {
    std::wstring m_text;
};
struct invalid_USE_reference {
    std::wstring m_text;
};
struct cancel_exception {};
// Node statements, prototype and script bodies nested (or reached through USE) deeper than the reader allows.
struct nesting_too_deep {};

class VRMLImporterProgressObserver {
public:
    // (content bytes tokenized so far, content size); false stops the import.
    virtual bool OnProgress(const std::pair<std::uint64_t, std::uint64_t>& progress) = 0;

protected:
    ~VRMLImporterProgressObserver() = default;
};

class VRMLImporter {
public:
    // Node statements and prototype or script bodies deeper than this end the import.
    static constexpr int kMaxNesting = 256;
    static constexpr std::uint64_t kDefaultMaxInflatedSize = std::uint64_t{4} << 30;

    VRMLImporter() = default;
    VRMLImporter(const VRMLImporter&) = delete;
    VRMLImporter& operator=(const VRMLImporter&) = delete;
    virtual ~VRMLImporter();

    // `path` is a UTF-8 file name. True when every statement was read and the file ended after a complete one.
    bool Import(const char* path, VRMLImporterProgressObserver& observer);
    std::wstring GetErrLog() const { return m_errLog.str(); }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::vector<NodePtr>& GetRootNode() const { return m_rootNodes; }
    // Nodes made and values read by the last import: the scale of what a conversion may expand to.
    std::uint64_t GetParsedCount() const { return m_parsedCount; }

    bool FindFieldType(const std::wstring& typeName, const std::wstring& fieldName, std::wstring& type) const;
    bool FindFieldDefaultValue(const std::wstring& typeName, const std::wstring& fieldName, boost::any& value) const;

    // An XML-like text of the root nodes; stops where DEF/USE would expand past the conversion's limit.
    void Print(std::wostream& out) const;

    // A gzip file inflating past this many bytes is refused.
    void SetMaxInflatedSize(std::uint64_t bytes) { m_maxInflatedSize = bytes; }

private:
    void Initialize();
    void SetupVRMLDefalutNodes();
    bool LoadHeader(const char* line);
    bool ReadContent(VRMLTokenizer& tokenizer);
    void LoadVRMLScene(VRMLTokenizer& tokenizer);
    bool LoadDeclaration(VRMLTokenizer& tokenizer);
    bool LoadNodeDeclaration(VRMLTokenizer& tokenizer, NodePtr& node);
    bool LoadNode(VRMLTokenizer& tokenizer, NodePtr& node);
    bool LoadNodeGut(VRMLTokenizer& tokenizer, NodePtr node);
    bool LoadScriptNode(VRMLTokenizer& tokenizer, NodePtr& node);
    void LoadScriptGuts(VRMLTokenizer& tokenizer, NodePtr node);
    bool LoadProtoDeclaration(VRMLTokenizer& tokenizer);
    void LoadInterfaceDeclarations(VRMLTokenizer& tokenizer, std::vector<InterfaceClass>& declarations);
    bool LoadInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration);
    bool LoadRestrictedInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration);
    bool LoadExternInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration);
    bool LoadRouteDeclaration(VRMLTokenizer& tokenizer);
    void LoadAndCheckToken(VRMLTokenizer& tokenizer, const std::wstring& token);
    std::wstring LoadId(VRMLTokenizer& tokenizer);
    std::wstring LoadFieldType(VRMLTokenizer& tokenizer);
    void RegisterPrototype(const std::wstring& name, const std::vector<InterfaceClass>& declarations);
    // One more level of nesting, `extra` levels below it included; throws nesting_too_deep past the limit.
    void EnterLevel(int extra = 0);
    void LeaveLevel() { --m_depth; }

    // Field values
    void LoadFieldValue(const std::wstring& type, VRMLTokenizer& tokenizer, boost::any& value);
    double LoadSFFloat(VRMLTokenizer& tokenizer);
    int LoadSFInt32(VRMLTokenizer& tokenizer);
    std::wstring LoadSFString(VRMLTokenizer& tokenizer);
    void LoadSFColor(VRMLTokenizer& tokenizer, SFColor& value);
    void LoadSFVec3f(VRMLTokenizer& tokenizer, SFVec3f& value);
    void LoadSFRotation(VRMLTokenizer& tokenizer, SFRotation& value);
    void LoadSFVec2f(VRMLTokenizer& tokenizer, SFVec2f& value);
    void LoadSFNode(VRMLTokenizer& tokenizer, NodePtr& value);
    void LoadMFFloat(VRMLTokenizer& tokenizer, std::vector<double>& values);
    void LoadMFInt32(VRMLTokenizer& tokenizer, std::vector<int>& values);
    void LoadMFString(VRMLTokenizer& tokenizer, std::vector<std::wstring>& values);
    void LoadMFVec2f(VRMLTokenizer& tokenizer, std::vector<SFVec2f>& values);
    void LoadMFVec3f(VRMLTokenizer& tokenizer, std::vector<SFVec3f>& values);
    void LoadMFColor(VRMLTokenizer& tokenizer, std::vector<SFColor>& values);
    void LoadMFRotation(VRMLTokenizer& tokenizer, std::vector<SFRotation>& values);
    void LoadMFNode(VRMLTokenizer& tokenizer, std::vector<NodePtr>& values);
    void LoadSFImage(VRMLTokenizer& tokenizer, std::vector<int>& values);
    template <class T, class ReadOne>
    void LoadList(VRMLTokenizer& tokenizer, std::vector<T>& values, ReadOne readOne);
    void Announce(VRMLTokenizer& tokenizer);

    std::wostringstream m_errLog;
    NodeTypeTable m_nodeTypes;
    std::vector<NodePtr> m_rootNodes;
    std::map<std::wstring, NodePtr> m_defNodes;
    std::set<std::wstring> m_openDefNames;
    VRMLImporterProgressObserver* m_observer = nullptr;
    std::string m_filePath;

    // Nesting: the level being read, the deepest level reached inside the node being read, and the height of
    // each DEF'd node (levels it spans), which a USE adds to the level where it stands.
    int m_depth = 0;
    int m_deepest = 0;
    std::map<std::wstring, int> m_defHeights;
    std::uint64_t m_parsedCount = 0;
    std::uint64_t m_maxInflatedSize = kDefaultMaxInflatedSize;
};

// The node's field as T, or the node type's default when the file did not write it. Throws unknown_node_field for
// a field neither written nor declared, boost::bad_any_cast for a value of another type or an event's empty default.
template <class T>
void GetFieldValue(const VRMLImporter* importer, NodePtr node, const std::wstring& name, T& value)
{
    const auto found = node->m_fields.find(name);
    if (found != node->m_fields.end()) {
        value = boost::any_cast<const T&>(found->second);
        return;
    }
    boost::any fallback;
    if (!importer->FindFieldDefaultValue(node->m_typeName, name, fallback)) throw unknown_node_field();
    value = boost::any_cast<const T&>(fallback);
}

}  // namespace Ky::VRMLImporterNS
