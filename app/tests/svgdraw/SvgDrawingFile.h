#pragma once
// A written line drawing read back: its root size, its groups in order with their attributes, and each group's
// polylines, circles and texts.
#include <opennurbs.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace SvgDrawing {

struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::string text;  // the body of a text element, as written
};

struct Group {
    std::string id;
    std::vector<std::pair<std::string, std::string>> attributes;  // in written order
    std::vector<Element> elements;
};

struct File {
    bool read = false;
    std::string width, height;
    std::vector<Group> groups;

    const Group* Find(const std::string& id) const;
    std::vector<std::string> GroupIds() const;
};

// Reads the writer's layout: one element a line, groups opened and closed on lines of their own.
File Read(const std::filesystem::path& path);

// The "points" of a polyline.
std::vector<ON_2dPoint> Points(const Element& polyline);
// Every polyline of the group.
std::vector<std::vector<ON_2dPoint>> Polylines(const Group& group);

// The XML entities of the writer undone.
std::string Unescape(const std::string& text);

}  // namespace SvgDrawing
