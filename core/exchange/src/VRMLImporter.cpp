// The VRML reader's driver and grammar: a recursive descent over the tokens with one token of look-ahead. Each rule
// returns false without consuming anything when the next token does not start its construct, and throws once it
// has committed to a construct that turns out malformed.
#include "kyexchange/VRMLImporter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "VRMLStrings.h"
#include "VRMLTokenizer.h"
#include "kyfoundation/GZip.h"
#include "kyfoundation/RegularFileStream.h"
#include "kyfoundation/Strings.h"

namespace Ky::VRMLImporterNS {

using namespace std::string_view_literals;

namespace {

const std::wstring kNullKeyword = L"NULL";

// Only used for messages. A path that is not valid UTF-8 is widened byte by byte, so that the log
// still names the file in some form.
std::wstring WidePath(const std::string& path)
{
    std::wstring wide;
    if (!ConvertUTF82Unicode(path, wide)) wide.assign(path.begin(), path.end());
    return wide;
}

// `corrupt` also covers a file that cannot be opened; `tooLarge` means that the content goes
// beyond the caller's limit.
enum class InflateResult { ok, corrupt, tooLarge };

// The uncompressed size that a single-member gzip file records in its trailer (modulo 4 GiB): a hint for the
// buffer, never trusted as the size, and no more than deflate's largest ratio (1032:1) allows.
std::size_t GzipSizeHint(const char* path)
{
    RegularFileInput in(path);
    // A file that cannot be opened or measured counts as size 0 and so gives no hint. Callers lose
    // nothing but the early reservation.
    const std::streamoff size = in && in.seekg(0, std::ios::end) ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 18) return 0;
    in.seekg(-4, std::ios::end);
    unsigned char b[4] = {};
    if (!in.read(reinterpret_cast<char*>(b), 4)) return 0;
    // The four bytes are stored lowest first: 10 27 00 00 in hexadecimal is 10000. The top byte is
    // widened before its shift, because a value of 80 or more would otherwise run into the sign
    // bit of an int.
    const std::uint64_t recorded = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint64_t{b[3]} << 24);
    // A 100-byte file that claims 4 GB gets a hint of 103200 bytes, so a false trailer cannot
    // cause a huge reservation.
    return static_cast<std::size_t>(std::min<std::uint64_t>(recorded, 1032 * static_cast<std::uint64_t>(size)));
}

// Inflates the whole file into `out`, refusing more than `limit` bytes.
InflateResult InflateFile(const char* path, std::uint64_t limit, std::vector<char>& out)
{
    const std::size_t hint = GzipSizeHint(path);
    gzFile in = GZipOpen(path, "rb");
    if (!in) return InflateResult::corrupt;
    // Closes the file on every way out, including the exception that a failed allocation throws
    // from the loop below.
    struct Closer {
        gzFile f;
        ~Closer() { gzclose(f); }
    } closer{in};
    // zlib accepts a new buffer size only before the first read, so this has to stay ahead of the
    // loop.
    gzbuffer(in, 1 << 16);
    // Room for the recorded size and the read that finds the end, so that a file of the size it records is read
    // without growing the buffer.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(hint, limit)) + (1u << 16));
    for (;;) {
        const std::size_t used = out.size();
        // Together with the growth step below, this guarantees that the next request is for at
        // least one byte. A request for none would return 0 and look like the end of the stream.
        if (used > limit) return InflateResult::tooLarge;
        if (out.capacity() == used) out.reserve(std::max<std::size_t>(2 * used, 1u << 16));
        // Asks for at most one byte beyond the limit, which is how an oversized file is noticed.
        // With a limit of 100 and 100 bytes read, one more is requested: if it arrives, the next
        // round returns tooLarge; if not, the content fitted exactly. The cap of 1 MiB keeps the
        // count well inside an unsigned int and limits how much each resize has to fill with
        // zeros.
        const auto ask = static_cast<std::size_t>(
            std::min<std::uint64_t>({out.capacity() - used, limit + 1 - used, std::uint64_t{1} << 20}));
        // Stays within the capacity, so the bytes read so far are not moved.
        out.resize(used + ask);
        const int count = gzread(in, out.data() + used, static_cast<unsigned>(ask));
        // Cuts the vector back to what really arrived; an error, reported as a negative count,
        // adds nothing.
        out.resize(used + static_cast<std::size_t>(std::max(count, 0)));
        if (count < 0) return InflateResult::corrupt;
        if (count == 0) {
            // A truncated stream ends like a complete one, with its error kept aside.
            int error = Z_OK;
            gzerror(in, &error);
            if (error != Z_OK && error != Z_STREAM_END) return InflateResult::corrupt;
            return out.size() > limit ? InflateResult::tooLarge : InflateResult::ok;
        }
    }
}

// The header line: the bytes before the first of `ends`, at most enough of them for the header test.
std::string FirstLine(const char* begin, const char* end, const char* ends)
{
    // A zero byte needs the separate test, because strchr also finds the terminator of `ends` and
    // would take it for a line end. If no line end turns up within 64 bytes, those bytes are the
    // result.
    const char* stop =
        std::find_if(begin, std::min(end, begin + 64), [ends](char c) { return c && std::strchr(ends, c); });
    return std::string(begin, stop);
}

}  // namespace

VRMLImporter::~VRMLImporter()
{
    // Nodes release their children recursively; the reader keeps every tree within its nesting limit, so this
    // stays shallow.
    m_defNodes.clear();
    m_rootNodes.clear();
}

// Makes the importer reusable: nothing from an earlier file, neither its prototypes nor its DEF
// names nor its log, may reach the next one.
void VRMLImporter::Initialize()
{
    // str() empties the text, while clear() resets the stream's error state; neither does the
    // other's work.
    m_errLog.str(std::wstring());
    m_errLog.clear();
    m_nodeTypes.clear();
    m_defNodes.clear();
    m_rootNodes.clear();
    m_openDefNames.clear();
    m_filePath.clear();
    m_defHeights.clear();
    // An import that ended in an exception leaves the depth raised, since the levels it had
    // entered are never left. Without this reset the next file would start with less nesting to
    // spend.
    m_depth = 0;
    m_deepest = 0;
    m_parsedCount = 0;
    // Has to follow the clearing of m_nodeTypes, which would otherwise wipe the node types just
    // set up.
    SetupVRMLDefalutNodes();
}

// Returns false on failure, with exceptions turned into log text rather than passed on. Both
// branches check the header before the tokenizer receives any data, so a file of another format is
// turned away early.
bool VRMLImporter::Import(const char* path, VRMLImporterProgressObserver& observer)
{
    try {
        Initialize();
        m_observer = &observer;
        // Set after Initialize, which clears it.
        m_filePath = path;
        VRMLTokenizer tokenizer;
        if (IsGzipCompressedFile(m_filePath)) {
            std::vector<char> content;
            switch (InflateFile(path, m_maxInflatedSize, content)) {
                case InflateResult::ok:
                    break;
                case InflateResult::corrupt:
                    m_errLog << L"Error: Cannot decompress by gzip " << WidePath(m_filePath);
                    return false;
                case InflateResult::tooLarge:
                    // Ends in the handler at the bottom, so an oversized file is reported in the
                    // same way as memory running out.
                    throw std::bad_alloc();
            }
            const std::string first = FirstLine(content.data(), content.data() + content.size(), "\n\r");
            if (first.empty() || !LoadHeader(first.c_str())) return false;
            // The content is moved to avoid a second copy of what may be a large buffer. The
            // header line was copied out before and does not depend on it.
            tokenizer.SetData(std::move(content));
        } else {
            RegularFileInput in(m_filePath);
            if (!in) {
                m_errLog << L"Error: Cannot open " << WidePath(m_filePath);
                return false;
            }
            char head[64];
            in.read(head, sizeof(head));
            const std::string first = FirstLine(head, head + in.gcount(), "\n");
            if (first.empty() || !LoadHeader(first.c_str())) return false;
            // A file shorter than 64 bytes has hit its end in the read above and left the stream
            // in a failed state, in which the tokenizer could not read from it.
            in.clear();
            tokenizer.SetData(in);
        }
        return ReadContent(tokenizer);
    } catch (...) {
        m_errLog << L"Error: Exception has occurred.";
        return false;
    }
}

// Reads declarations until the tokens run out. Root nodes read before an error stay in
// m_rootNodes, so their presence does not mean success; only the result does.
bool VRMLImporter::ReadContent(VRMLTokenizer& tokenizer)
{
    try {
        while (tokenizer.HasMore()) {
            // False means that the next token starts no declaration and is still there, so going
            // on would meet it again without end.
            if (!LoadDeclaration(tokenizer)) {
                m_errLog << L"Error: invalid vrml declaration";
                return false;
            }
        }
        return true;
    } catch (const reach_eof&) {
        m_errLog << L"Error: Unexpected EOF";
    } catch (const unexpected_token& e) {
        m_errLog << L"Error: Unexpected token [" << e.m_text << L"]";
    } catch (const illegal_field_type& e) {
        m_errLog << L"Error: illegal field type [" << e.m_text << L"]";
    } catch (const invalid_def_declaration&) {
        m_errLog << L"Error: invalid DEF element";
    } catch (const unknown_node_field&) {
        m_errLog << L"Error: unknown node guts";
    } catch (const invalid_SFNode_value& e) {
        m_errLog << L"Error: invalid SFNode [" << e.m_text << L"]";
    } catch (const invalid_USE_reference& e) {
        m_errLog << L"Error: invalid USE reference [" << e.m_text << L"]";
    } catch (const nesting_too_deep&) {
        m_errLog << L"Error: nesting too deep";
    } catch (const cancel_exception&) {
    } catch (...) {
        m_errLog << L"Error: Exception has occurred.";
    }
    return false;
}

bool VRMLImporter::LoadHeader(const char* line)
{
    // Only the first 15 characters count, so a comment or a carriage return after them does no
    // harm. A shorter line simply compares unequal.
    if (std::strncmp(line, "#VRML V2.0 utf8", 15) == 0) return true;
    m_errLog << LoadVRMLString(std::strncmp(line, "#VRML V1.0", 10) == 0 ? IDS_KYX_VRML1_FILE : IDS_KYX_NOT_VRML2_FILE);
    return false;
}

void VRMLImporter::LoadVRMLScene(VRMLTokenizer& tokenizer)
{
    while (LoadDeclaration(tokenizer)) {
    }
}

bool VRMLImporter::LoadDeclaration(VRMLTokenizer& tokenizer)
{
    NodePtr node;
    if (LoadNodeDeclaration(tokenizer, node)) {
        // The node can be null here, for a NULL or for a USE of a name whose DEF is still open, so
        // code that walks m_rootNodes must expect null entries.
        m_rootNodes.push_back(std::move(node));
        return true;
    }
    return LoadProtoDeclaration(tokenizer) || LoadRouteDeclaration(tokenizer);
}

// Checks the nesting limit for a level being entered plus `extra` levels known to lie below it.
// The counter is raised before the test and stays raised if this throws. m_deepest records the
// lowest level reached, from which the DEF branch below computes a node's height.
void VRMLImporter::EnterLevel(int extra)
{
    ++m_depth;
    const int level = m_depth + extra;
    if (level > kMaxNesting) throw nesting_too_deep();
    m_deepest = std::max(m_deepest, level);
}

bool VRMLImporter::LoadNodeDeclaration(VRMLTokenizer& tokenizer, NodePtr& node)
{
    if (tokenizer.PeekIs(L"DEF"sv)) {
        tokenizer.Skip();
        const std::wstring name = LoadId(tokenizer);
        // Marks the name as open while its body is read, so that a USE inside the body is
        // recognised as a reference to the node itself.
        m_openDefNames.insert(name);
        const int outerDeepest = m_deepest;
        // Measures the node alone: the mark is lowered to the current depth and LoadNode raises it
        // again. A node at depth 2 with a child and a grandchild takes it to 5, a height of 3;
        // NULL leaves a height of 0. The outer mark is then restored as the larger of the two, so
        // that an enclosing DEF still sees its own deepest level.
        m_deepest = m_depth;
        if (!LoadNode(tokenizer, node)) throw invalid_def_declaration();
        const int height = m_deepest - m_depth;
        m_deepest = std::max(outerDeepest, m_deepest);
        m_openDefNames.erase(name);
        // Registered only once the node is complete. A second DEF of the same name replaces the
        // entry, while nodes that used the earlier one keep it.
        m_defNodes[name] = node;
        m_defHeights[name] = height;
        return true;
    }
    if (tokenizer.PeekIs(L"USE"sv)) {
        tokenizer.Skip();
        const std::wstring name = LoadId(tokenizer);
        // Finished definitions are looked up before open ones. Inside a second DEF A, a USE A
        // therefore gives the first A.
        const auto found = m_defNodes.find(name);
        if (found != m_defNodes.end()) {
            // The node's own levels stand below this place.
            const int height = m_defHeights[name];
            // Counts the reused node as if it were written out here, so that chains of DEF and USE
            // cannot build a tree deeper than the limit. At depth 5 with a height of 3,
            // EnterLevel(2) tests level 8. A height of 0 belongs to a NULL, which adds no level.
            if (height > 0) {
                EnterLevel(height - 1);
                LeaveLevel();
            }
            // The node is shared, not copied: a change made through one parent shows under all the
            // others.
            node = found->second;
            return true;
        }
        // A node used inside its own definition is accepted but left null. Linking it would close
        // a cycle, which would never be released and would send a recursive walk round without
        // end.
        if (m_openDefNames.count(name)) return true;
        throw invalid_USE_reference{name};
    }
    return LoadNode(tokenizer, node);
}

// True with `node` left as it was means NULL was read. False means that the next token names no
// known node type and has not been consumed.
bool VRMLImporter::LoadNode(VRMLTokenizer& tokenizer, NodePtr& node)
{
    if (LoadScriptNode(tokenizer, node)) return true;
    const std::wstring& next = tokenizer.PeekRef();
    if (next == kNullKeyword) {
        tokenizer.Skip();
        return true;
    }
    if (!m_nodeTypes.count(next)) return false;
    EnterLevel();
    // The name is copied into the node before Skip, since `next` refers to the token being looked
    // at and must not be used once the tokenizer has moved on.
    node = std::make_shared<Node>(next);
    ++m_parsedCount;
    tokenizer.Skip();
    LoadAndCheckToken(tokenizer, L"{");
    for (;;) {
        if (tokenizer.PeekIs(L"}"sv)) {
            tokenizer.Skip();
            LeaveLevel();
            return true;
        }
        // A name that the node's type does not declare ends the whole import; unknown fields are
        // not skipped, as their type, and so their length, is not known.
        if (!LoadNodeGut(tokenizer, node) && !tokenizer.PeekIs(L"}"sv)) throw unknown_node_field();
    }
}

bool VRMLImporter::LoadNodeGut(VRMLTokenizer& tokenizer, NodePtr node)
{
    if (LoadRouteDeclaration(tokenizer) || LoadProtoDeclaration(tokenizer)) return true;
    const auto type = m_nodeTypes.find(node->m_typeName);
    if (type == m_nodeTypes.end()) return false;
    const auto declaration = type->second.find(tokenizer.PeekRef());
    if (declaration == type->second.end()) return false;
    // Taken as a copy, because reading the value moves past this token.
    std::wstring name = tokenizer.Next();
    // Inside a prototype a field may be tied to an interface name instead of having a value. Both
    // tokens are passed and nothing is stored for the field in the node.
    if (tokenizer.PeekIs(L"IS"sv)) {
        tokenizer.Skip();
        tokenizer.Skip();
        return true;
    }
    boost::any value;
    LoadFieldValue(declaration->m_type, tokenizer, value);
    // A field given twice keeps its last value.
    node->m_fields[std::move(name)] = std::move(value);
    return true;
}

// Script has a rule of its own because its body may declare new fields and events, which the
// general node body does not allow.
bool VRMLImporter::LoadScriptNode(VRMLTokenizer& tokenizer, NodePtr& node)
{
    if (!tokenizer.PeekIs(L"Script"sv)) return false;
    tokenizer.Skip();
    LoadAndCheckToken(tokenizer, L"{");
    EnterLevel();
    node = std::make_shared<Node>(L"Script");
    ++m_parsedCount;
    // Returns at the first token that it cannot use, so a malformed body shows up in the check for
    // the closing brace.
    LoadScriptGuts(tokenizer, node);
    LoadAndCheckToken(tokenizer, L"}");
    LeaveLevel();
    return true;
}

void VRMLImporter::LoadScriptGuts(VRMLTokenizer& tokenizer, NodePtr node)
{
    for (;;) {
        const bool isField = tokenizer.PeekIs(L"field"sv);
        if (isField || tokenizer.PeekIs(L"eventIn"sv) || tokenizer.PeekIs(L"eventOut"sv)) {
            tokenizer.Skip();
            const std::wstring type = LoadFieldType(tokenizer);
            LoadId(tokenizer);
            if (tokenizer.PeekIs(L"IS"sv)) {
                LoadAndCheckToken(tokenizer, L"IS");
                tokenizer.Skip();
            } else if (isField) {
                // The value has to be parsed to find where it ends, but it is not kept: fields
                // that a script declares do not appear in its node.
                boost::any dropped;
                LoadFieldValue(type, tokenizer, dropped);
            }
        } else if (!LoadNodeGut(tokenizer, node)) {
            return;
        }
    }
}

bool VRMLImporter::LoadProtoDeclaration(VRMLTokenizer& tokenizer)
{
    if (tokenizer.PeekIs(L"PROTO"sv)) {
        tokenizer.Skip();
        const std::wstring name = LoadId(tokenizer);
        LoadAndCheckToken(tokenizer, L"[");
        std::vector<InterfaceClass> declarations;
        LoadInterfaceDeclarations(tokenizer, declarations);
        LoadAndCheckToken(tokenizer, L"]");
        LoadAndCheckToken(tokenizer, L"{");
        // A prototype body can contain further prototypes and nodes, so it counts as a level
        // against the nesting limit.
        EnterLevel();
        while (LoadDeclaration(tokenizer)) {
        }
        LoadAndCheckToken(tokenizer, L"}");
        LeaveLevel();
        // Registered after the body, so a prototype that uses its own name inside it meets an
        // unknown type and fails instead of recursing. Later uses create a node with the
        // prototype's name and declared fields; the body is not expanded into it.
        RegisterPrototype(name, declarations);
        return true;
    }
    if (tokenizer.PeekIs(L"EXTERNPROTO"sv)) {
        tokenizer.Skip();
        const std::wstring name = LoadId(tokenizer);
        LoadAndCheckToken(tokenizer, L"[");
        std::vector<InterfaceClass> declarations;
        for (InterfaceClass declaration; LoadExternInterfaceDeclaration(tokenizer, declaration);)
            declarations.push_back(declaration);
        LoadAndCheckToken(tokenizer, L"]");
        // The addresses are read only to get past them. Nothing is loaded from them, so such a
        // node is known by its declared interface alone.
        boost::any urls;
        LoadFieldValue(L"MFString", tokenizer, urls);
        RegisterPrototype(name, declarations);
        return true;
    }
    return false;
}

void VRMLImporter::RegisterPrototype(const std::wstring& name, const std::vector<InterfaceClass>& declarations)
{
    InterfaceSet set;
    for (const auto& declaration : declarations) set.insert(declaration);
    // emplace leaves an existing entry alone: the first prototype of a name wins, and one named
    // like a node type already set up does not replace it.
    m_nodeTypes.emplace(name, std::move(set));
}

void VRMLImporter::LoadInterfaceDeclarations(VRMLTokenizer& tokenizer, std::vector<InterfaceClass>& declarations)
{
    for (InterfaceClass declaration; LoadInterfaceDeclaration(tokenizer, declaration);)
        declarations.push_back(declaration);
}

// exposedField is handled apart from the restricted kinds. Like a field, it must be followed by
// its default value here.
bool VRMLImporter::LoadInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration)
{
    if (LoadRestrictedInterfaceDeclaration(tokenizer, declaration)) return true;
    if (!tokenizer.PeekIs(L"exposedField"sv)) return false;
    tokenizer.Skip();
    std::wstring type = LoadFieldType(tokenizer);
    std::wstring name = LoadId(tokenizer);
    boost::any value;
    LoadFieldValue(type, tokenizer, value);
    declaration = InterfaceClass(exposedField, std::move(type), std::move(name), value);
    return true;
}

bool VRMLImporter::LoadRestrictedInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration)
{
    InterfaceKind kind;
    if (tokenizer.PeekIs(L"eventIn"sv))
        kind = eventIn;
    else if (tokenizer.PeekIs(L"eventOut"sv))
        kind = eventOut;
    else if (tokenizer.PeekIs(L"field"sv))
        kind = field;
    else
        return false;
    tokenizer.Skip();
    std::wstring type = LoadFieldType(tokenizer);
    std::wstring name = LoadId(tokenizer);
    // Events carry no value, so the declaration ends after the name. Trying to read one would
    // swallow the next declaration.
    if (kind != field) {
        declaration = InterfaceClass(kind, std::move(type), std::move(name));
        return true;
    }
    boost::any value;
    LoadFieldValue(type, tokenizer, value);
    declaration = InterfaceClass(field, std::move(type), std::move(name), value);
    return true;
}

// Differs from the PROTO form in that no kind is followed by a default value, not even field and
// exposedField.
bool VRMLImporter::LoadExternInterfaceDeclaration(VRMLTokenizer& tokenizer, InterfaceClass& declaration)
{
    InterfaceKind kind;
    if (tokenizer.PeekIs(L"eventIn"sv))
        kind = eventIn;
    else if (tokenizer.PeekIs(L"eventOut"sv))
        kind = eventOut;
    else if (tokenizer.PeekIs(L"field"sv))
        kind = field;
    else if (tokenizer.PeekIs(L"exposedField"sv))
        kind = exposedField;
    else
        return false;
    tokenizer.Skip();
    std::wstring type = LoadFieldType(tokenizer);
    std::wstring name = LoadId(tokenizer);
    declaration = InterfaceClass(kind, std::move(type), std::move(name));
    return true;
}

// Routes are checked for their form and then forgotten. Each end, such as A.out or B.in, is passed
// with a single Skip, so the tokenizer must deliver it with its dot as one token.
bool VRMLImporter::LoadRouteDeclaration(VRMLTokenizer& tokenizer)
{
    if (!tokenizer.PeekIs(L"ROUTE"sv)) return false;
    tokenizer.Skip();
    tokenizer.Skip();
    LoadAndCheckToken(tokenizer, L"TO");
    tokenizer.Skip();
    return true;
}

void VRMLImporter::LoadAndCheckToken(VRMLTokenizer& tokenizer, const std::wstring& token)
{
    // Next consumes the offending token to put it into the message; as the exception ends the
    // import, its loss does not matter.
    if (!tokenizer.PeekIs(token)) throw unexpected_token{tokenizer.Next()};
    tokenizer.Skip();
}

std::wstring VRMLImporter::LoadId(VRMLTokenizer& tokenizer)
{
    // Takes whatever token comes next without checking that it is a valid name.
    return tokenizer.Next();
}

std::wstring VRMLImporter::LoadFieldType(VRMLTokenizer& tokenizer)
{
    return tokenizer.Next();
}

// On false, for an unknown node type or an undeclared field, `type` keeps its former content.
bool VRMLImporter::FindFieldType(const std::wstring& typeName, const std::wstring& fieldName, std::wstring& type) const
{
    const auto found = m_nodeTypes.find(typeName);
    if (found == m_nodeTypes.end()) return false;
    const auto declaration = found->second.find(fieldName);
    if (declaration == found->second.end()) return false;
    type = declaration->m_type;
    return true;
}

bool VRMLImporter::FindFieldDefaultValue(const std::wstring& typeName, const std::wstring& fieldName,
                                         boost::any& value) const
{
    const auto found = m_nodeTypes.find(typeName);
    if (found == m_nodeTypes.end()) return false;
    const auto declaration = found->second.find(fieldName);
    if (declaration == found->second.end()) return false;
    // True says that the field is declared, not that it came with a value: events and EXTERNPROTO
    // fields are declared without one, so callers must check what they receive.
    value = declaration->m_value;
    return true;
}

}  // namespace Ky::VRMLImporterNS
