#pragma once
// Typed attributes, child elements and a readable layout over an XML document object model (pugixml).
// Elements are node handles (null when empty); a DOM fault raises Ky::ComError with the fault's HRESULT.
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "opennurbs.h"
#include "windows.h"

namespace Ky {

using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;
using XmlElementPtr = pugi::xml_node;

// A failed DOM call: E_POINTER for a missing document or element, E_FAIL or E_INVALIDARG for a refused change.
class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT hr);
    HRESULT Error() const { return m_hr; }

private:
    HRESULT m_hr;
};

class MsxmlUtil {
public:
    // True when the attribute exists and was read. List readers empty the vector first and throw
    // boost::bad_lexical_cast for an empty token or a malformed number; points, vectors and transforms change
    // the value only when exactly 3 (16) numbers were read.
    template <typename T>
    static bool GetAttribute(XmlElementPtr element, const wchar_t* name, T& value);
    template <typename T>
    static void SetAttribute(XmlElementPtr element, const wchar_t* name, const T& value);
    // The values joined by single spaces; reals with 15 significant digits.
    template <typename T>
    static void SetAttributes(XmlElementPtr element, const wchar_t* name, const std::vector<T>& values);

    static bool GetAttributeImpl(XmlElementPtr element, const wchar_t* name, ON_Color& color);
    static void SetAttributeImpl(XmlElementPtr element, const wchar_t* name, const ON_Color& color);

    // Appended to `out` in document order; `out` is not emptied.
    static void GetChildElements(XmlElementPtr element, std::vector<XmlElementPtr>& out);
    static void GetChildElementsByTag(XmlElementPtr element, const wchar_t* tag, std::vector<XmlElementPtr>& out);
    // The first element with the tag at any depth below `element`; null when none.
    static XmlElementPtr GetFirstChildElementByTag(XmlElementPtr element, const wchar_t* tag);

    static XmlElementPtr CreateEmptyElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name);
    // Tabs before (depth > 0) and a line feed after the new element.
    static XmlElementPtr CreateEmptyElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                            int depth);
    static void SetChildElement(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                const std::wstring& text, int depth, bool newLine);
    static void SetChildElements(XmlDocumentPtr document, XmlElementPtr parent, const wchar_t* name,
                                 const std::vector<std::wstring>& texts, int depth, bool newLine);

    // The text of the first element with the tag at any depth; the default when there is none (or, for the
    // typed forms, when the text is empty).
    static std::wstring GetChildTextByWstring(XmlElementPtr element, const wchar_t* tag,
                                              const std::wstring& defaultValue);
    static bool GetChildTextByBool(XmlElementPtr element, const wchar_t* tag, bool defaultValue);
    static int GetChildTextByInt(XmlElementPtr element, const wchar_t* tag, int defaultValue);
    static double GetChildTextByDouble(XmlElementPtr element, const wchar_t* tag, double defaultValue);
    static float GetChildTextByFloat(XmlElementPtr element, const wchar_t* tag, float defaultValue);
    static std::list<std::wstring> GetChildTextByWstringVector(XmlElementPtr element, const wchar_t* tag,
                                                               const std::wstring& defaultValue);

    // Replaces a leading processing instruction by <?xml version='1.0' encoding='UTF-8'?>.
    static void AddXMLDeclaration(XmlDocumentPtr document);
    static void AddIndent(XmlDocumentPtr document, XmlElementPtr element, int depth);
    static void AddCarriageReturn(XmlDocumentPtr document, XmlElementPtr element);
};

template <>
bool MsxmlUtil::GetAttribute<std::vector<int>>(XmlElementPtr, const wchar_t*, std::vector<int>&);
template <>
bool MsxmlUtil::GetAttribute<std::vector<double>>(XmlElementPtr, const wchar_t*, std::vector<double>&);
template <>
bool MsxmlUtil::GetAttribute<ON_3dPoint>(XmlElementPtr, const wchar_t*, ON_3dPoint&);
template <>
bool MsxmlUtil::GetAttribute<ON_3dVector>(XmlElementPtr, const wchar_t*, ON_3dVector&);
template <>
bool MsxmlUtil::GetAttribute<ON_Xform>(XmlElementPtr, const wchar_t*, ON_Xform&);
template <>
bool MsxmlUtil::GetAttribute<ON_Color>(XmlElementPtr, const wchar_t*, ON_Color&);

template <>
void MsxmlUtil::SetAttributes<int>(XmlElementPtr, const wchar_t*, const std::vector<int>&);
template <>
void MsxmlUtil::SetAttributes<double>(XmlElementPtr, const wchar_t*, const std::vector<double>&);
template <>
void MsxmlUtil::SetAttributes<unsigned long long>(XmlElementPtr, const wchar_t*,
                                                  const std::vector<unsigned long long>&);

template <>
void MsxmlUtil::SetAttribute<double>(XmlElementPtr, const wchar_t*, const double&);
template <>
void MsxmlUtil::SetAttribute<std::vector<int>>(XmlElementPtr, const wchar_t*, const std::vector<int>&);
template <>
void MsxmlUtil::SetAttribute<std::vector<double>>(XmlElementPtr, const wchar_t*, const std::vector<double>&);
template <>
void MsxmlUtil::SetAttribute<std::vector<unsigned long long>>(XmlElementPtr, const wchar_t*,
                                                              const std::vector<unsigned long long>&);
template <>
void MsxmlUtil::SetAttribute<ON_3dPoint>(XmlElementPtr, const wchar_t*, const ON_3dPoint&);
template <>
void MsxmlUtil::SetAttribute<ON_3dVector>(XmlElementPtr, const wchar_t*, const ON_3dVector&);
template <>
void MsxmlUtil::SetAttribute<ON_Xform>(XmlElementPtr, const wchar_t*, const ON_Xform&);
template <>
void MsxmlUtil::SetAttribute<ON_Color>(XmlElementPtr, const wchar_t*, const ON_Color&);

}  // namespace Ky
