#pragma once
// One entry of the parts list: a part or an assembly with its children and free attributes, and its
// one-line text forms.
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "merovant/TextFields.h"

class PartsAssy {
public:
    PartsAssy() = default;
    PartsAssy(const PartsAssy&) = default;
    PartsAssy& operator=(const PartsAssy&) = default;
    virtual ~PartsAssy() = default;

    // The version 2 line: id, name, file, child ids, then title/value pairs: first the titles of
    // `titles` in their order, then the entry's other attributes by title.
    std::wstring ToString(const std::vector<std::wstring>& titles) const;
    // The positional line of the workbook: fields 1 to 4, then the value of every title of `titles`.
    std::wstring ToPositionalString(const std::vector<std::wstring>& titles) const;
    // The positional line, a line end and a flush.
    void WriteLine(std::wostream& out, const std::vector<std::wstring>& titles) const;
    std::wstring ChildIdsToString() const;

    // Fields 1 to 4 from `it` on; leaves `it` on the fifth. What was read before a false stays.
    bool ParseFields(const FieldList& fields, FieldList::const_iterator& it);
    bool ParseLine(const FieldList& fields);
    // Values by position of `titles`, the extras as "unknown_attr1" onwards; throws
    // std::runtime_error when no such name is left.
    bool ParseLineV1(const FieldList& fields, const std::vector<std::wstring>& titles);

    std::wstring m_id;
    std::wstring m_name;
    std::wstring m_file;
    std::vector<std::wstring> m_childIds;
    std::map<std::wstring, std::wstring> m_attrs;
    // The entries the child ids name, set by the readers.
    std::vector<std::shared_ptr<PartsAssy>> m_children;
};

// The first line of a parts list is a version line when it holds only digits, commas, blanks,
// ideographic spaces and TABs, or nothing.
bool IsVersionLine(const std::wstring& text);
