// The SVG writer: elements, their setters and the exporter's nesting.
#include "kyexchange/SvgExporter.h"

#include <charconv>
#include <stdexcept>

namespace Ky {

namespace {

// Control characters XML 1.0 does not allow at all.
bool IsForbidden(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Attribute values: markup characters and the white space an XML parser would normalise become references.
void WriteAttributeValue(ostringstream& out, const std::string& value)
{
    // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 characters stay whole.
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out << "&amp;";
                break;
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '"':
                out << "&quot;";
                break;
            case '\t':
                out << "&#9;";
                break;
            case '\n':
                out << "&#10;";
                break;
            case '\r':
                out << "&#13;";
                break;
            default:
                if (!IsForbidden(c)) out << ch;
        }
    }
}

// Quotes, tabs and line feeds have no special role in element content, so unlike in attribute
// values they stay as they are. Forbidden control characters are dropped here too.
void WriteTextBody(ostringstream& out, const std::string& text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out << "&amp;";
                break;
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            default:
                if (!IsForbidden(c)) out << ch;
        }
    }
}

// Two upper-case digits for the low eight bits, higher bits ignored: 0x1F gives "1F". The result
// is the caller's buffer and lives only as long as that does.
const char* HexByte(unsigned value, char buffer[3])
{
    static const char digits[] = "0123456789ABCDEF";
    buffer[0] = digits[(value >> 4) & 0xF];
    buffer[1] = digits[value & 0xF];
    buffer[2] = '\0';
    return buffer;
}

// The lowest byte is red, then green, then blue, while SVG wants red first, hence the rising
// shifts: 0x00336699 gives "#996633". The top byte is ignored, and a null pointer means no paint.
std::string ColorValue(const unsigned long* value)
{
    if (!value) return "none";
    std::string text = "#";
    char buffer[3];
    for (int shift : {0, 8, 16}) text += HexByte(static_cast<unsigned>(*value >> shift) & 0xFF, buffer);
    return text;
}

}  // namespace

// to_chars formats as printf does in the classic locale, whatever the process's locale is.
std::string SvgNumber(double value)
{
    // The largest double needs 309 digits before the point; with sign, point and three decimals
    // that is 314 characters, so the conversion cannot run out of room. 2.0 gives "2.000".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

std::string SvgNumber(int value)
{
    return std::to_string(value);
}

// The stream here is this namespace's own text collector, not the standard one. Sending doubles
// through SvgNumber fixes them at three decimals: 1.5 appends "1.500".
ostringstream& ostringstream::operator<<(double value)
{
    m_text += SvgNumber(value);
    return *this;
}

ostringstream& ostringstream::operator<<(int value)
{
    m_text += SvgNumber(value);
    return *this;
}

void ostringstream::WriteHex(unsigned char value)
{
    char buffer[3];
    m_text += HexByte(value, buffer);
}

void ostringstream::EndLine()
{
    // 0 selects CR, 1 selects LF, and any other value falls to CR LF.
    switch (m_lineEnd) {
        case 0:
            m_text += '\r';
            break;
        case 1:
            m_text += '\n';
            break;
        default:
            m_text += "\r\n";
            break;
    }
}

// Leaves the tag open, so that the caller can finish it with ">" or "/>". Only the values are
// escaped; tag and attribute names must already be valid XML names.
void SvgElement::WriteBody(ostringstream& out) const
{
    out << '<' << m_tag;
    for (const auto& [name, value] : m_attributes) {
        out << ' ' << name << "=\"";
        WriteAttributeValue(out, value);
        out << '"';
    }
}

void SvgElement::WriteBegin(ostringstream& out) const
{
    WriteBody(out);
    out << '>';
}

void SvgElement::WriteEnd(ostringstream& out) const
{
    out << "</" << m_tag << '>';
}

void SvgElement::WriteAll(ostringstream& out) const
{
    WriteBody(out);
    out << "/>";
}

SvgFileHeaderElement::SvgFileHeaderElement() : SvgElement("svg")
{
    AddAttribute("version", "1.1");
    // Without the namespace a viewer that opens the file on its own does not take it for SVG.
    AddAttribute("xmlns", "http://www.w3.org/2000/svg");
}

void SvgFileHeaderElement::SetSize(const CSize& size)
{
    AddAttribute("width", SvgNumber(static_cast<int>(size.cx)) + "px");
    AddAttribute("height", SvgNumber(static_cast<int>(size.cy)) + "px");
}

// viewBox takes the corner and then the extent, not two corners: left 10, top 20, right 110,
// bottom 70 become "10 20 100 50".
void SvgFileHeaderElement::SetRect(const CRect& rect)
{
    AddAttribute("viewBox", SvgNumber(static_cast<int>(rect.left)) + " " + SvgNumber(static_cast<int>(rect.top)) + " " +
                                SvgNumber(static_cast<int>(rect.right - rect.left)) + " " +
                                SvgNumber(static_cast<int>(rect.bottom - rect.top)));
}

// Both attributes are written even for null pointers. That matters for the fill, since a shape
// with no fill attribute at all may be painted black by default, while "none" leaves it empty.
void SvgAttributeElement::SetColor(const unsigned long* stroke, const unsigned long* fill)
{
    AddAttribute("stroke", ColorValue(stroke));
    AddAttribute("fill", ColorValue(fill));
}

void SvgAttributeElement::SetLineCap(CapType cap)
{
    // The enumerator's value is the index, so the names must keep the order of CapType. A value
    // outside the table gives "inherit".
    static const char* const names[] = {"butt", "round", "square"};
    const int i = static_cast<int>(cap);
    AddAttribute("stroke-linecap", i >= 0 && i < 3 ? names[i] : "inherit");
}

void SvgAttributeElement::SetLineJoin(JoinType join)
{
    // Indexed by the value of JoinType in the same way, so a new or reordered enumerator needs a
    // matching change here.
    static const char* const names[] = {"miter", "round", "bevel"};
    const int i = static_cast<int>(join);
    AddAttribute("stroke-linejoin", i >= 0 && i < 3 ? names[i] : "inherit");
}

// SVG applies the rightmost operation first, so points are scaled and then moved: with translate
// (10,0) and scale (2,2) the point (3,1) lands on (16,2). Swapping the two would scale the offset
// as well. With both pointers null no attribute is added.
void SvgGroupElement::SetTransform(const ON_2dVector* translate, const ON_2dVector* scale)
{
    std::string value;
    if (translate) value = "translate(" + SvgNumber(translate->x) + "," + SvgNumber(translate->y) + ")";
    if (scale) {
        if (!value.empty()) value += ' ';
        value += "scale(" + SvgNumber(scale->x) + "," + SvgNumber(scale->y) + ")";
    }
    if (!value.empty()) AddAttribute("transform", value);
}

void SvgCircleElement::SetCenter(const ON_2dPoint& center)
{
    AddAttribute("cx", SvgNumber(center.x));
    AddAttribute("cy", SvgNumber(center.y));
}

void SvgRectElement::SetRect(const CRect& rect)
{
    AddAttribute("x", SvgNumber(static_cast<int>(rect.left)));
    AddAttribute("y", SvgNumber(static_cast<int>(rect.top)));
    AddAttribute("width", SvgNumber(static_cast<int>(rect.right - rect.left)));
    AddAttribute("height", SvgNumber(static_cast<int>(rect.bottom - rect.top)));
}

void SvgLineElement::SetStartEnd(const ON_2dPoint& start, const ON_2dPoint& end)
{
    AddAttribute("x1", SvgNumber(start.x));
    AddAttribute("y1", SvgNumber(start.y));
    AddAttribute("x2", SvgNumber(end.x));
    AddAttribute("y2", SvgNumber(end.y));
}

void SvgPointArrayElement::SetPoints(const std::vector<ON_2dPoint>& points)
{
    if (points.empty()) return;
    std::string value;
    // Twenty characters a point is only an estimate that saves reallocations; longer numbers still
    // fit, as the string grows.
    value.reserve(points.size() * 20);
    for (const auto& p : points) {
        if (!value.empty()) value += ' ';
        value += SvgNumber(p.x);
        value += ' ';
        value += SvgNumber(p.y);
    }
    AddAttribute("points", value);
}

void SvgTextElement::SetPoint(const ON_2dPoint& point)
{
    AddAttribute("x", SvgNumber(point.x));
    AddAttribute("y", SvgNumber(point.y));
}

void SvgTextElement::SetAnchor(TextAnchor anchor)
{
    static const char* const names[] = {"start", "middle", "end"};
    const int i = static_cast<int>(anchor);
    // A value outside the table adds no attribute, which leaves the anchor to inheritance or SVG's
    // default, "start".
    if (i >= 0 && i < 3) AddAttribute("text-anchor", names[i]);
}

// Start tag, text and end tag are written without a break or indent between them, because added
// white space would become part of the displayed text.
void SvgTextElement::WriteAll(ostringstream& out) const
{
    WriteBody(out);
    out << '>';
    WriteTextBody(out, m_text);
    WriteEnd(out);
}

SvgExporter::SvgExporter()
{
    m_out.Reserve(1024);
    // The XML declaration has to be the very first thing in the document, so it is written before
    // an element can be pushed.
    m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    m_out.EndLine();
}

SvgExporter::~SvgExporter()  // NOLINT(bugprone-exception-escape): pops only while an element is open
{
    while (!m_stack.empty()) PopElement();
}

void SvgExporter::WriteIndent()
{
    for (std::size_t i = 0; i < m_stack.size(); ++i) m_out << '\t';
}

// The start tag is written at once, so attributes added to the element later do not show. The
// element is stored after its own indent is written, and PopElement removes it before indenting
// the end tag, so both tags stand at the same depth.
void SvgExporter::PushElement(std::shared_ptr<const SvgElement> element)
{
    WriteIndent();
    element->WriteBegin(m_out);
    m_out.EndLine();
    m_stack.push_back(std::move(element));
}

void SvgExporter::PopElement()
{
    if (m_stack.empty()) throw std::runtime_error("cannot pop svg element");
    // Moved out of the stack first, so the element is still alive to write its end tag after
    // pop_back.
    const auto element = std::move(m_stack.back());
    m_stack.pop_back();
    WriteIndent();
    element->WriteEnd(m_out);
    m_out.EndLine();
}

void SvgExporter::PushPopElement(std::shared_ptr<const SvgElement> element)
{
    WriteIndent();
    element->WriteAll(m_out);
    m_out.EndLine();
}

// The text goes out without escaping, so the caller must pass finished markup. Indent and line end
// are added around it.
void SvgExporter::WriteString(const char* text)
{
    WriteIndent();
    m_out << text;
    m_out.EndLine();
}

}  // namespace Ky
