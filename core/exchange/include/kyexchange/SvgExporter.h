#pragma once
// SVG documents built from element objects into text: typed attribute setters, nested elements with one tab of
// indentation per level, CR LF line ends. Values and texts are UTF-8; they are escaped on writing, so any text a
// caller hands in stays text. Numbers are formatted with "." whatever the process locale.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "atltypes.h"
#include "opennurbs.h"

namespace Ky {

// The output buffer: text and a line-end mode (0 CR, 1 LF, 2 CR LF).
class ostringstream {
public:
    explicit ostringstream(int lineEnd = 2) : m_lineEnd(lineEnd) {}
    ostringstream(const ostringstream&) = delete;
    ostringstream& operator=(const ostringstream&) = delete;
    virtual ~ostringstream() = default;

    ostringstream& operator<<(char c)
    {
        m_text.push_back(c);
        return *this;
    }
    ostringstream& operator<<(const char* text)
    {
        m_text.append(text);
        return *this;
    }
    ostringstream& operator<<(const std::string& text)
    {
        m_text.append(text);
        return *this;
    }
    // "%.3lf"
    ostringstream& operator<<(double value);
    // "%d"
    ostringstream& operator<<(int value);
    // "%02X"
    void WriteHex(unsigned char value);
    void EndLine();
    void Reserve(std::size_t size) { m_text.reserve(size); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
    int m_lineEnd;
};

// Numbers as the attribute setters write them.
std::string SvgNumber(double value);
std::string SvgNumber(int value);

class SvgElement {
public:
    explicit SvgElement(std::string tag) : m_tag(std::move(tag)) {}
    SvgElement(const SvgElement&) = delete;
    SvgElement& operator=(const SvgElement&) = delete;
    virtual ~SvgElement() = default;

    void AddAttribute(const char* name, const char* value) { m_attributes.emplace_back(name, value); }
    void AddAttribute(const char* name, const std::string& value) { m_attributes.emplace_back(name, value); }
    const std::string& GetTag() const { return m_tag; }
    const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return m_attributes; }

    void WriteBody(ostringstream& out) const;
    void WriteBegin(ostringstream& out) const;
    void WriteEnd(ostringstream& out) const;
    virtual void WriteAll(ostringstream& out) const;

private:
    std::string m_tag;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

class SvgFileHeaderElement : public SvgElement {
public:
    SvgFileHeaderElement();
    void SetSize(const CSize& size);
    void SetRect(const CRect& rect);
};

class SvgAttributeElement : public SvgElement {
public:
    enum CapType : int { CapButt = 0, CapRound = 1, CapSquare = 2 };
    enum JoinType : int { JoinMiter = 0, JoinRound = 1, JoinBevel = 2 };

    explicit SvgAttributeElement(std::string tag) : SvgElement(std::move(tag)) {}
    void SetID(const char* id) { AddAttribute("id", id); }
    // 0x00BBGGRR values; null writes "none".
    void SetColor(const unsigned long* stroke, const unsigned long* fill);
    void SetLineWidth(double width) { AddAttribute("stroke-width", SvgNumber(width)); }
    void SetLineCap(CapType cap);
    void SetLineJoin(JoinType join);
    void SetLineDashArray(const char* dashes) { AddAttribute("stroke-dasharray", dashes); }
    void SetClipPath(const char* id) { AddAttribute("clip-path", std::string("url(#") + id + ")"); }
};

class SvgGroupElement : public SvgAttributeElement {
public:
    SvgGroupElement() : SvgAttributeElement("g") {}
    void SetTransform(const ON_2dVector* translate, const ON_2dVector* scale);
};

class SvgClipPathElement : public SvgAttributeElement {
public:
    SvgClipPathElement() : SvgAttributeElement("clipPath") {}
};

class SvgCircleElement : public SvgAttributeElement {
public:
    SvgCircleElement() : SvgAttributeElement("circle") {}
    void SetCenter(const ON_2dPoint& center);
    void SetRadius(double radius) { AddAttribute("r", SvgNumber(radius)); }
};

class SvgRectElement : public SvgAttributeElement {
public:
    SvgRectElement() : SvgAttributeElement("rect") {}
    void SetRect(const CRect& rect);
};

class SvgLineElement : public SvgAttributeElement {
public:
    SvgLineElement() : SvgAttributeElement("line") {}
    void SetStartEnd(const ON_2dPoint& start, const ON_2dPoint& end);
};

class SvgPointArrayElement : public SvgAttributeElement {
public:
    explicit SvgPointArrayElement(std::string tag) : SvgAttributeElement(std::move(tag)) {}
    void SetPoints(const std::vector<ON_2dPoint>& points);
};

class SvgPolylineElement : public SvgPointArrayElement {
public:
    SvgPolylineElement() : SvgPointArrayElement("polyline") {}
};

class SvgPolygonElement : public SvgPointArrayElement {
public:
    SvgPolygonElement() : SvgPointArrayElement("polygon") {}
};

class SvgTextElement : public SvgAttributeElement {
public:
    enum TextAnchor : int { AnchorStart = 0, AnchorMiddle = 1, AnchorEnd = 2 };

    SvgTextElement() : SvgAttributeElement("text") {}
    void SetPoint(const ON_2dPoint& point);
    void SetAnchor(TextAnchor anchor);
    void SetText(const std::string& text) { m_text = text; }
    const std::string& GetText() const { return m_text; }
    void WriteAll(ostringstream& out) const override;

private:
    std::string m_text;
};

class SvgExporter {
public:
    SvgExporter();
    SvgExporter(const SvgExporter&) = delete;
    SvgExporter& operator=(const SvgExporter&) = delete;
    // Closes every element still open.
    virtual ~SvgExporter();  // NOLINT(bugprone-exception-escape): pops only while an element is open

    void PushElement(std::shared_ptr<const SvgElement> element);
    // Throws std::runtime_error "cannot pop svg element" when nothing is open.
    void PopElement();
    void PushPopElement(std::shared_ptr<const SvgElement> element);
    // The caller's own markup, written as it stands.
    void WriteString(const char* text);
    const std::string& GetExportedString() const { return m_out.str(); }

protected:
    void WriteIndent();

private:
    ostringstream m_out{2};
    std::vector<std::shared_ptr<const SvgElement>> m_stack;
};

// Opens the element for the guard's life.
class SvgAutoPushPop {
public:
    SvgAutoPushPop(SvgExporter& exporter, std::shared_ptr<const SvgElement> element) : m_exporter(exporter)
    {
        m_exporter.PushElement(std::move(element));
    }
    SvgAutoPushPop(const SvgAutoPushPop&) = delete;
    SvgAutoPushPop& operator=(const SvgAutoPushPop&) = delete;
    ~SvgAutoPushPop() { m_exporter.PopElement(); }  // NOLINT(bugprone-exception-escape): pops the element it pushed

private:
    SvgExporter& m_exporter;
};

}  // namespace Ky
