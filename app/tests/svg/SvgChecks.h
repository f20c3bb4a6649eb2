#pragma once
// Checks of written SVG files with the outside tools: xmllint for well-formedness and XPath values, rsvg-convert
// for rendering.
#include <filesystem>
#include <string>

namespace SvgCheck {

// Whether xmllint and rsvg-convert can be started.
bool HaveTools();
// xmllint --noout passes.
bool IsWellFormed(const std::filesystem::path& file);
// The string value of an XPath expression (names through local-name(): the root's namespace is the default one).
std::string XPathString(const std::filesystem::path& file, const std::string& expression);
// The number of nodes an expression selects.
int XPathCount(const std::filesystem::path& file, const std::string& expression);
// rsvg-convert to a PNG; false when it fails. Width and height from the PNG's header.
bool RenderPng(const std::filesystem::path& svg, const std::filesystem::path& png, int& width, int& height);

}  // namespace SvgCheck
