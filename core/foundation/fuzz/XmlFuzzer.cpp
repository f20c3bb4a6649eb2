// libFuzzer target: any bytes as an XML document, every element's attributes read as every type the readers
// know and every child's text through the typed text readers.
#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kyfoundation/MsxmlUtil.h"

namespace {

using Ky::MsxmlUtil;

// A malformed number is refused with an exception; anything else must not escape.
template <typename F>
void Read(F&& read)
{
    try {
        read();
    } catch (const boost::bad_lexical_cast&) {
    } catch (const Ky::ComError&) {
    }
}

template <typename T>
void Attribute(pugi::xml_node element, const wchar_t* name)
{
    T value{};
    Read([&] { MsxmlUtil::GetAttribute<T>(element, name, value); });
}

void Element(pugi::xml_node element, int depth)
{
    if (depth > 64) return;
    for (pugi::xml_attribute a : element.attributes()) {
        const std::wstring name = pugi::as_wide(a.name());
        Attribute<std::vector<int>>(element, name.c_str());
        Attribute<std::vector<double>>(element, name.c_str());
        Attribute<ON_3dPoint>(element, name.c_str());
        Attribute<ON_3dVector>(element, name.c_str());
        Attribute<ON_Xform>(element, name.c_str());
        Attribute<ON_Color>(element, name.c_str());
    }
    std::vector<pugi::xml_node> children;
    MsxmlUtil::GetChildElements(element, children);
    for (pugi::xml_node child : children) {
        const std::wstring tag = pugi::as_wide(child.name());
        Read([&] { MsxmlUtil::GetChildTextByWstring(element, tag.c_str(), L""); });
        Read([&] { MsxmlUtil::GetChildTextByBool(element, tag.c_str(), false); });
        Read([&] { MsxmlUtil::GetChildTextByInt(element, tag.c_str(), 0); });
        Read([&] { MsxmlUtil::GetChildTextByDouble(element, tag.c_str(), 0); });
        Read([&] { MsxmlUtil::GetChildTextByFloat(element, tag.c_str(), 0); });
        Read([&] { MsxmlUtil::GetChildTextByWstringVector(element, tag.c_str(), L""); });
        Element(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto document = std::make_shared<pugi::xml_document>();
    if (!document->load_buffer(data, size)) return 0;
    Element(document->document_element(), 0);
    return 0;
}
