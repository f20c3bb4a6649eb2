/*
 * Turns a parts entry into a line of the parts list and back. A line starts with the id, name,
 * file and child ids; the attributes follow either as title and value pairs (ToString, ParseLine)
 * or as bare values whose titles come from a separate list (ToPositionalString, ParseLineV1).
 * Parsing takes fields that are already split and fills in child ids only, not the links to the
 * child entries.
 */
#include "merovant/PartsAssy.h"

#include <cwctype>
#include <ostream>
#include <stdexcept>

namespace {

void AppendHead(const PartsAssy& entry, std::wstring& line)
{
    AppendField(line, entry.m_id, true);
    line += L',';
    AppendField(line, entry.m_name, false);
    line += L',';
    AppendField(line, entry.m_file, false);
    line += L',';
    line += entry.ChildIdsToString();
}

}  // namespace

std::wstring PartsAssy::ChildIdsToString() const
{
    std::wstring out;
    for (std::size_t i = 0; i < m_childIds.size(); ++i) {
        if (i) out += L';';
        AppendField(out, m_childIds[i], true);
    }
    return out;
}

// Listed titles come first in the list's order, the others after them in the map's order. Titles
// B, A with the attributes A=1, B=2, C=3 end the line with B,2,A,1,C,3. A listed title that the
// entry lacks is left out, since each value carries its title.
std::wstring PartsAssy::ToString(const std::vector<std::wstring>& titles) const
{
    std::wstring line;
    AppendHead(*this, line);
    auto pair = [&](const std::wstring& title, const std::wstring& value) {
        line += L',';
        AppendField(line, title, false);
        line += L',';
        AppendField(line, value, false);
    };
    for (const std::wstring& title : titles) {
        const auto it = m_attrs.find(title);
        if (it != m_attrs.end()) pair(it->first, it->second);
    }
    for (const auto& [title, value] : m_attrs) {
        bool listed = false;
        for (const std::wstring& t : titles) listed = listed || t == title;
        if (!listed) pair(title, value);
    }
    return line;
}

std::wstring PartsAssy::ToPositionalString(const std::vector<std::wstring>& titles) const
{
    std::wstring line;
    AppendHead(*this, line);
    for (const std::wstring& title : titles) {
        // The comma is written even for a title the entry lacks, so later values keep their
        // position: A=1 and C=3 under the titles A, B, C give 1,,3. Attributes outside the list
        // are not written.
        line += L',';
        const auto it = m_attrs.find(title);
        if (it != m_attrs.end()) AppendField(line, it->second, false);
    }
    return line;
}

void PartsAssy::WriteLine(std::wostream& out, const std::vector<std::wstring>& titles) const
{
    out << ToPositionalString(titles) << L'\n' << std::flush;
}

// Stops with false at the first missing field, with the members before it already set. On success
// the iterator stands on the first attribute field, or at the end.
bool PartsAssy::ParseFields(const FieldList& fields, FieldList::const_iterator& it)
{
    if (it == fields.end()) return false;
    m_id = *it++;
    if (it == fields.end()) return false;
    m_name = *it++;
    if (it == fields.end()) return false;
    m_file = *it;
    m_childIds.clear();
    ++it;
    if (it == fields.end()) return false;
    std::vector<std::wstring> pieces;
    SplitString(*it, L";", pieces);
    // Empty pieces are dropped: "a;;b;" gives a and b, and an empty field gives no children.
    for (std::wstring& piece : pieces)
        if (!piece.empty()) m_childIds.push_back(std::move(piece));
    ++it;
    return true;
}

bool PartsAssy::ParseLine(const FieldList& fields)
{
    auto it = fields.begin();
    if (!ParseFields(fields, it)) return false;
    m_attrs.clear();
    while (it != fields.end()) {
        const std::wstring& title = *it++;
        std::wstring value;
        // A last title without a value gets an empty one. When a title is repeated, its last value
        // stays.
        if (it != fields.end()) value = *it++;
        m_attrs[title] = std::move(value);
    }
    return true;
}

bool PartsAssy::ParseLineV1(const FieldList& fields, const std::vector<std::wstring>& titles)
{
    auto it = fields.begin();
    if (!ParseFields(fields, it)) return false;
    m_attrs.clear();
    std::size_t nextTitle = 0;
    int n = 1;
    for (; it != fields.end(); ++it) {
        std::wstring title;
        if (nextTitle < titles.size()) {
            title = titles[nextTitle++];
        } else {
            // Values beyond the titles get the next free numbered name: three values under the
            // single title A become A, unknown_attr1 and unknown_attr2. The check for taken names
            // keeps a listed title of that form from being overwritten.
            for (;;) {
                title = L"unknown_attr" + std::to_wstring(n);
                const bool taken = m_attrs.count(title) != 0;
                if (!taken) {
                    ++n;
                    break;
                }
                if (n >= 10000) throw std::runtime_error("unknown attr title index error");
                ++n;
            }
        }
        m_attrs[title] = *it;
    }
    return true;
}

// Accepts digits, commas, tabs and spaces, the full-width one included: "2" and "2,,," pass,
// "P2,bolt" does not. An empty text passes too.
bool IsVersionLine(const std::wstring& text)
{
    for (wchar_t c : text)
        if (!(std::iswdigit(static_cast<wint_t>(c)) || c == L',' || c == L' ' || c == L'\x3000' || c == L'\t'))
            return false;
    return true;
}
