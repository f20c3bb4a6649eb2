#include "kyfoundation/MsxmlUtil.h"

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>

#include <cwchar>
#include <cwctype>
#include <locale>
#include <sstream>

namespace Ky {
namespace {

#ifndef E_POINTER
constexpr HRESULT kPointerError = static_cast<HRESULT>(0x80004003L);
#else
constexpr HRESULT kPointerError = E_POINTER;
#endif

std::string Utf8(const wchar_t* text)
{
    return pugi::as_utf8(text ? text : L"");
}
std::wstring Wide(const char* text)
{
    return pugi::as_wide(text ? text : "");
}

void Require(bool present)
{
    if (!present) throw ComError(kPointerError);
}

// A node the DOM refused to add is a failed call.
pugi::xml_node Checked(pugi::xml_node node)
{
    if (!node) throw ComError(E_FAIL);
    return node;
}

bool IsText(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The element's text: its descendants' texts in document order.
std::wstring TextOf(pugi::xml_node element)
{
    std::string text;
    struct Collector : pugi::xml_tree_walker {
        std::string* out;
        bool for_each(pugi::xml_node& node) override
        {
            if (IsText(node)) *out += node.value();
            return true;
        }
    } collector;
    collector.out = &text;
    if (IsText(element)) return Wide(element.value());
    element.traverse(collector);
    return Wide(text.c_str());
}

// Writing an element's text replaces its content by one text node.
void SetTextOf(pugi::xml_node element, const std::wstring& text)
{
    while (element.first_child()) element.remove_child(element.first_child());
    if (!text.empty()) Checked(element.append_child(pugi::node_pcdata)).set_value(Utf8(text.c_str()).c_str());
}

void AppendText(pugi::xml_node parent, const std::wstring& text)
{
    Checked(parent.append_child(pugi::node_pcdata)).set_value(Utf8(text.c_str()).c_str());
}

bool TagMatches(pugi::xml_node node, const std::string& tag)
{
    return node.type() == pugi::node_element && (tag == "*" || tag == node.name());
}

// Every element with the tag below `element`, in document order (as getElementsByTagName).
std::vector<pugi::xml_node> ElementsByTag(pugi::xml_node element, const wchar_t* tag)
{
    Require(element);
    std::vector<pugi::xml_node> found;
    struct Finder : pugi::xml_tree_walker {
        std::string tag;
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& node) override
        {
            if (TagMatches(node, tag)) out->push_back(node);
            return true;
        }
    } finder;
    finder.tag = Utf8(tag);
    finder.out = &found;
    element.traverse(finder);
    return found;
}

bool ReadAttribute(pugi::xml_node element, const wchar_t* name, std::wstring& text)
{
    Require(element);
    const pugi::xml_attribute attribute = element.attribute(Utf8(name).c_str());
    if (!attribute) return false;
    text = Wide(attribute.value());
    return true;
}

void WriteAttribute(pugi::xml_node element, const wchar_t* name, const std::wstring& text)
{
    Require(element);
    const std::string key = Utf8(name);
    pugi::xml_attribute attribute = element.attribute(key.c_str());
    if (!attribute) attribute = element.append_attribute(key.c_str());
    if (!attribute || !attribute.set_value(Utf8(text.c_str()).c_str())) throw ComError(E_FAIL);
}

std::wostringstream NumberStream()
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(15);
    return stream;
}

template <typename T>
std::wstring JoinNumbers(const T* values, std::size_t count)
{
    auto stream = NumberStream();
    for (std::size_t i = 0; i < count; ++i) {
        if (i) stream << L' ';
        stream << values[i];
    }
    return stream.str();
}

// Tokens at every single space, empty ones kept (and rejected by the conversion). The empty text is the
// empty list, so that an empty list written here reads back.
template <typename T>
bool ReadList(pugi::xml_node element, const wchar_t* name, std::vector<T>& values)
{
    values.clear();
    std::wstring text;
    if (!ReadAttribute(element, name, text)) return false;
    if (text.empty()) return true;
    using Separator = boost::char_separator<wchar_t>;
    const boost::tokenizer<Separator, std::wstring::const_iterator, std::wstring> tokens(
        text, Separator(L" ", L"", boost::keep_empty_tokens));
    for (const auto& token : tokens) values.push_back(boost::lexical_cast<T>(token));
    return true;
}

template <std::size_t N>
bool ReadReals(pugi::xml_node element, const wchar_t* name, double (&out)[N])
{
    std::vector<double> values;
    if (!ReadList(element, name, values) || values.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) out[i] = values[i];
    return true;
}

template <typename Tuple>
bool ReadTriple(pugi::xml_node element, const wchar_t* name, Tuple& value)
{
    double xyz[3];
    if (!ReadReals(element, name, xyz)) return false;
    value = Tuple(xyz[0], xyz[1], xyz[2]);
    return true;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 0;  // not a hexadecimal digit
}

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa"; channels the text does not reach stay black and opaque.
void ReadHexColor(const std::wstring& text, ON_Color& color)
{
    const std::size_t n = text.size(), d = n < 6 ? 1 : 2;
    int channels[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < 4; ++k) {
        if (n < 1 + (k + 1) * d) continue;
        const std::size_t at = 1 + k * d;
        channels[k] = d == 1 ? HexDigit(text[at]) * 16 : HexDigit(text[at]) * 16 + HexDigit(text[at + 1]);
    }
    color.SetRGBA(channels[0], channels[1], channels[2], channels[3]);
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != prefix[i]) return false;
    return true;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)" with integers or percentages; spaces are dropped first.
bool ReadFunctionalColor(std::wstring text, bool withAlpha, ON_Color& color)
{
    std::erase(text, L' ');
    int i[4] = {0, 0, 0, 255};
    double f[4] = {0, 0, 0, 100};
    const int count = withAlpha ? 4 : 3;
    const wchar_t* integers = withAlpha ? L"rgba(%d,%d,%d,%d" : L"rgb(%d,%d,%d";
    const wchar_t* percentages = withAlpha ? L"rgba(%lf%%,%lf%%,%lf%%,%lf%%" : L"rgb(%lf%%,%lf%%,%lf%%";
    if (std::swscanf(text.c_str(), integers, &i[0], &i[1], &i[2], &i[3]) == count) {
        color.SetRGBA(i[0], i[1], i[2], i[3]);
        return true;
    }
    if (std::swscanf(text.c_str(), percentages, &f[0], &f[1], &f[2], &f[3]) == count) {
        color.SetFractionalRGBA(f[0] / 100, f[1] / 100, f[2] / 100, f[3] / 100);
        return true;
    }
    return false;
}

// Tabs before (depth > 0), the new element, then a line feed when asked.
pugi::xml_node AppendLaidOut(const XmlDocumentPtr& document, pugi::xml_node parent, const wchar_t* name, int depth,
                             bool newLine)
{
    if (depth > 0) MsxmlUtil::AddIndent(document, parent, depth);
    const pugi::xml_node element = MsxmlUtil::CreateEmptyElement(document, parent, name);
    if (newLine) MsxmlUtil::AddCarriageReturn(document, parent);
    return element;
}

}  // namespace

ComError::ComError(HRESULT hr) : std::runtime_error("XML DOM call failed"), m_hr(hr) {}

template <>
bool MsxmlUtil::GetAttribute<std::vector<int>>(XmlElementPtr element, const wchar_t* name, std::vector<int>& value)
{
    return ReadList(element, name, value);
}

template <>
bool MsxmlUtil::GetAttribute<std::vector<double>>(XmlElementPtr element, const wchar_t* name,
                                                  std::vector<double>& value)
{
    return ReadList(element, name, value);
}

template <>
bool MsxmlUtil::GetAttribute<ON_3dPoint>(XmlElementPtr element, const wchar_t* name, ON_3dPoint& value)
{
    return ReadTriple(element, name, value);
}

template <>
bool MsxmlUtil::GetAttribute<ON_3dVector>(XmlElementPtr element, const wchar_t* name, ON_3dVector& value)
{
    return ReadTriple(element, name, value);
}

template <>
bool MsxmlUtil::GetAttribute<ON_Xform>(XmlElementPtr element, const wchar_t* name, ON_Xform& value)
{
    double entries[16];
    if (!ReadReals(element, name, entries)) return false;
    for (int i = 0; i < 16; ++i) value.m_xform[i / 4][i % 4] = entries[i];
    return true;
}

template <>
bool MsxmlUtil::GetAttribute<ON_Color>(XmlElementPtr element, const wchar_t* name, ON_Color& value)
{
    return GetAttributeImpl(element, name, value);
}

template <>
void MsxmlUtil::SetAttributes<int>(XmlElementPtr element, const wchar_t* name, const std::vector<int>& values)
{
    WriteAttribute(element, name, JoinNumbers(values.data(), values.size()));
}

template <>
void MsxmlUtil::SetAttributes<double>(XmlElementPtr element, const wchar_t* name, const std::vector<double>& values)
{
    WriteAttribute(element, name, JoinNumbers(values.data(), values.size()));
}

template <>
void MsxmlUtil::SetAttributes<unsigned long long>(XmlElementPtr element, const wchar_t* name,
                                                  const std::vector<unsigned long long>& values)
{
    WriteAttribute(element, name, JoinNumbers(values.data(), values.size()));
}

template <>
void MsxmlUtil::SetAttribute<double>(XmlElementPtr element, const wchar_t* name, const double& value)
{
    WriteAttribute(element, name, JoinNumbers(&value, 1));
}

template <>
void MsxmlUtil::SetAttribute<std::vector<int>>(XmlElementPtr element, const wchar_t* name,
                                               const std::vector<int>& value)
{
    SetAttributes(element, name, value);
}

template <>
void MsxmlUtil::SetAttribute<std::vector<double>>(XmlElementPtr element, const wchar_t* name,
                                                  const std::vector<double>& value)
{
    SetAttributes(element, name, value);
}

template <>
void MsxmlUtil::SetAttribute<std::vector<unsigned long long>>(XmlElementPtr element, const wchar_t* name,
                                                              const std::vector<unsigned long long>& value)
{
    SetAttributes(element, name, value);
}

template <>
void MsxmlUtil::SetAttribute<ON_3dPoint>(XmlElementPtr element, const wchar_t* name, const ON_3dPoint& value)
{
    SetAttributes(element, name, std::vector<double>{value.x, value.y, value.z});
}

template <>
void MsxmlUtil::SetAttribute<ON_3dVector>(XmlElementPtr element, const wchar_t* name, const ON_3dVector& value)
{
    SetAttributes(element, name, std::vector<double>{value.x, value.y, value.z});
}

template <>
void MsxmlUtil::SetAttribute<ON_Xform>(XmlElementPtr element, const wchar_t* name, const ON_Xform& value)
{
    SetAttributes(element, name, std::vector<double>(&value.m_xform[0][0], &value.m_xform[0][0] + 16));
}

template <>
void MsxmlUtil::SetAttribute<ON_Color>(XmlElementPtr element, const wchar_t* name, const ON_Color& value)
{
    SetAttributeImpl(element, name, value);
}

bool MsxmlUtil::GetAttributeImpl(XmlElementPtr element, const wchar_t* name, ON_Color& color)
{
    std::wstring text;
    if (!ReadAttribute(element, name, text) || text.empty()) return false;
    if (text[0] == L'#') {
        ReadHexColor(text, color);
        return true;
    }
    if (StartsWithNoCase(text, L"rgb(")) return ReadFunctionalColor(text, false, color);
    if (StartsWithNoCase(text, L"rgba(")) return ReadFunctionalColor(text, true, color);
    return false;
}

void MsxmlUtil::SetAttributeImpl(XmlElementPtr element, const wchar_t* name, const ON_Color& color)
{
    wchar_t text[16];
    if (color.Alpha() == 255)
        std::swprintf(text, 16, L"#%02x%02x%02x", color.Red(), color.Green(), color.Blue());
    else
        std::swprintf(text, 16, L"#%02x%02x%02x%02x", color.Red(), color.Green(), color.Blue(), color.Alpha());
    WriteAttribute(element, name, text);
}

void MsxmlUtil::GetChildElements(XmlElementPtr element, std::vector<XmlElementPtr>& out)
{
    Require(element);
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_element) out.push_back(child);
}

void MsxmlUtil::GetChildElementsByTag(XmlElementPtr element, const wchar_t* tag, std::vector<XmlElementPtr>& out)
{
    const auto found = ElementsByTag(element, tag);
    out.insert(out.end(), found.begin(), found.end());
}

XmlElementPtr MsxmlUtil::GetFirstChildElementByTag(XmlElementPtr element, const wchar_t* tag)
{
    Require(element);
    const std::string name = Utf8(tag);
    return element.find_node([&name](pugi::xml_node node) { return TagMatches(node, name); });
}

XmlElementPtr MsxmlUtil::CreateEmptyElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name)
{
    Require(document && parent);
    return Checked(parent.append_child(Utf8(name).c_str()));
}

XmlElementPtr MsxmlUtil::CreateEmptyElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                            int depth)
{
    return AppendLaidOut(document, parent, name, depth, true);
}

void MsxmlUtil::SetChildElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                const std::wstring& text, int depth, bool newLine)
{
    Require(document && parent);
    const auto found = ElementsByTag(parent, name);
    const pugi::xml_node target = found.empty() ? AppendLaidOut(document, parent, name, depth, newLine) : found[0];
    SetTextOf(target, text);
}

void MsxmlUtil::SetChildElements(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                 const std::vector<std::wstring>& texts, int depth, bool newLine)
{
    Require(document && parent);
    auto found = ElementsByTag(parent, name);
    while (found.size() > texts.size()) {
        // Only a direct child can be removed from the parent.
        if (!parent.remove_child(found.back())) throw ComError(E_INVALIDARG);
        found = ElementsByTag(parent, name);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (found.size() < i + 1) found.push_back(AppendLaidOut(document, parent, name, depth, newLine));
        SetTextOf(found[i], texts[i]);
    }
}

std::wstring MsxmlUtil::GetChildTextByWstring(XmlElementPtr element, const wchar_t* tag,
                                              const std::wstring& defaultValue)
{
    const XmlElementPtr child = GetFirstChildElementByTag(element, tag);
    return child ? TextOf(child) : defaultValue;
}

bool MsxmlUtil::GetChildTextByBool(XmlElementPtr element, const wchar_t* tag, bool defaultValue)
{
    const std::wstring text = GetChildTextByWstring(element, tag, std::wstring());
    return text.empty() ? defaultValue : std::wcstol(text.c_str(), nullptr, 10) != 0;
}

int MsxmlUtil::GetChildTextByInt(XmlElementPtr element, const wchar_t* tag, int defaultValue)
{
    const std::wstring text = GetChildTextByWstring(element, tag, std::wstring());
    return text.empty() ? defaultValue : static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

double MsxmlUtil::GetChildTextByDouble(XmlElementPtr element, const wchar_t* tag, double defaultValue)
{
    const std::wstring text = GetChildTextByWstring(element, tag, std::wstring());
    return text.empty() ? defaultValue : std::wcstod(text.c_str(), nullptr);
}

float MsxmlUtil::GetChildTextByFloat(XmlElementPtr element, const wchar_t* tag, float defaultValue)
{
    const std::wstring text = GetChildTextByWstring(element, tag, std::wstring());
    return text.empty() ? defaultValue : static_cast<float>(std::wcstod(text.c_str(), nullptr));
}

std::list<std::wstring> MsxmlUtil::GetChildTextByWstringVector(XmlElementPtr element, const wchar_t* tag,
                                                               const std::wstring&)
{
    std::list<std::wstring> texts;
    for (const auto& child : ElementsByTag(element, tag)) texts.push_back(TextOf(child));
    return texts;
}

void MsxmlUtil::AddXMLDeclaration(XmlDocumentPtr document)
{
    Require(document != nullptr);
    const pugi::xml_node first = document->first_child();
    if (first.type() == pugi::node_pi || first.type() == pugi::node_declaration) document->remove_child(first);
    pugi::xml_node declaration = Checked(document->prepend_child(pugi::node_pi));
    declaration.set_name("xml");
    declaration.set_value("version='1.0' encoding='UTF-8'");
}

void MsxmlUtil::AddIndent(XmlDocumentPtr document, XmlElementPtr element, int depth)
{
    Require(document && element);
    AppendText(element, std::wstring(depth > 0 ? static_cast<std::size_t>(depth) : 0, L'\t'));
}

void MsxmlUtil::AddCarriageReturn(XmlDocumentPtr document, XmlElementPtr element)
{
    Require(document && element);
    AppendText(element, L"\n");
}

}  // namespace Ky
