/*
 * Turns an SVG drawing back into groups and elements by scanning it line by line, without a
 * general XML parser. Read takes each line's tag from TagOf and its name/value pairs from
 * Attributes, which decodes values through Unescape. A pointer to the open group carries the state
 * from one line to the next, so an element is filed under the group opened before it. Points and
 * Polylines then turn the stored coordinate text into numbers on demand.
 */
#include "SvgDrawingFile.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace SvgDrawing {

namespace {

std::vector<std::pair<std::string, std::string>> Attributes(const std::string& line)
{
    static const std::regex attribute(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)="([^"]*)")re");
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), attribute); it != std::sregex_iterator(); ++it)
        out.emplace_back((*it)[1].str(), Unescape((*it)[2].str()));
    return out;
}

std::string TagOf(const std::string& line)
{
    // Leading indentation is skipped. The slash stays in the result, so "<g id=" gives "g" and
    // "</g>" gives "/g", which is how Read tells opening from closing.
    const std::size_t start = line.find('<');
    if (start == std::string::npos) return std::string();
    std::size_t end = start + 1;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '/' || line[end] == '?'))
        ++end;
    return line.substr(start + 1, end - start - 1);
}

}  // namespace

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and is not decoded again. Entities other
// than the five named ones are put back unchanged.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        const std::string entity = text.substr(i + 1, end - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else
            out += "&" + entity + ";";
        // Jumps to the semicolon and the loop's increment steps past it. In "a&lt;b" i is 1 and
        // end is 4, the entity is the 2 characters "lt", and reading resumes at b.
        i = end;
    }
    return out;
}

const Group* File::Find(const std::string& id) const
{
    // The first group wins if an id repeats. The pointer refers into groups, so it lasts only
    // while that vector is unchanged.
    for (const Group& group : groups)
        if (group.id == id) return &group;
    return nullptr;
}

std::vector<std::string> File::GroupIds() const
{
    std::vector<std::string> ids;
    for (const Group& group : groups) ids.push_back(group.id);
    return ids;
}

File Read(const std::filesystem::path& path)
{
    File file;
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty File with read still false; only an svg line sets
    // it.
    if (!in) return file;
    Group* open = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string tag = TagOf(line);
        if (tag == "svg") {
            for (const auto& [name, value] : Attributes(line)) {
                if (name == "width") file.width = value;
                if (name == "height") file.height = value;
            }
            file.read = true;
        } else if (tag == "g") {
            Group& group = file.groups.emplace_back();
            group.attributes = Attributes(line);
            for (const auto& [name, value] : group.attributes)
                if (name == "id") group.id = value;
            // A later emplace_back may move the groups, but the pointer is replaced each time one
            // is added, so it never refers to an old position.
            open = &group;
        } else if (tag == "/g") {
            open = nullptr;
        } else if (open && (tag == "polyline" || tag == "circle" || tag == "text")) {
            Element& element = open->elements.emplace_back();
            element.tag = tag;
            // Cut at the first '>' so that the body of a text element can't be matched as
            // attributes.
            for (const auto& [name, value] : Attributes(line.substr(0, line.find('>'))))
                element.attributes[name] = value;
            if (tag == "text") {
                const std::size_t start = line.find('>') + 1;
                element.text = Unescape(line.substr(start, line.rfind("</text>") - start));
            }
        }
    }
    return file;
}

std::vector<ON_2dPoint> Points(const Element& polyline)
{
    std::vector<ON_2dPoint> points;
    const auto it = polyline.attributes.find("points");
    if (it == polyline.attributes.end()) return points;
    // Takes whitespace-separated numbers in pairs; "1 2 3" yields one point, and a comma ends the
    // reading.
    std::istringstream in(it->second);
    double x = 0, y = 0;
    while (in >> x >> y) points.emplace_back(x, y);
    return points;
}

std::vector<std::vector<ON_2dPoint>> Polylines(const Group& group)
{
    std::vector<std::vector<ON_2dPoint>> out;
    for (const Element& element : group.elements)
        if (element.tag == "polyline") out.push_back(Points(element));
    return out;
}

}  // namespace SvgDrawing
