#include "merovant/PlaceData.h"

#include <stdexcept>

#include "merovant/PartsAssy.h"

namespace {

constexpr int kRecordVersion = 1;

// The fields of a line in text order; a missing one ends the parse with false.
class FieldCursor {
public:
    explicit FieldCursor(const FieldList& fields) : m_fields(fields) {}
    bool Next(const std::wstring*& field)
    {
        if (m_next >= m_fields.size()) return false;
        field = &m_fields[m_next++];
        return true;
    }
    bool Int(int& value)
    {
        const std::wstring* field;
        if (!Next(field)) return false;
        value = WToI(*field);
        return true;
    }
    bool Lenient(double& value)
    {
        const std::wstring* field;
        if (!Next(field)) return false;
        value = WToFClassic(*field);
        return true;
    }
    bool Text(std::wstring& value)
    {
        const std::wstring* field;
        if (!Next(field)) return false;
        value = *field;
        return true;
    }
    std::size_t Remaining() const { return m_fields.size() - m_next; }

private:
    const FieldList& m_fields;
    std::size_t m_next = 0;
};

// Type and record version must be the kind's and 1.
bool Head(FieldCursor& cursor, int type)
{
    int value = 0;
    if (!cursor.Int(value) || value != type) return false;
    return cursor.Int(value) && value == kRecordVersion;
}

// Writes fields joined by ",", starting with the type and the record version.
class LineWriter {
public:
    explicit LineWriter(int type)
    {
        AppendNumber(m_line, type);
        m_line += L',';
        AppendNumber(m_line, kRecordVersion);
    }
    LineWriter& Int(int value)
    {
        m_line += L',';
        AppendNumber(m_line, value);
        return *this;
    }
    LineWriter& Number(double value)
    {
        m_line += L',';
        AppendNumber(m_line, value);
        return *this;
    }
    LineWriter& Text(const std::wstring& value, bool id)
    {
        m_line += L',';
        AppendField(m_line, value, id);
        return *this;
    }
    LineWriter& List(const std::vector<std::wstring>& items)
    {
        m_line += L',';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) m_line += L';';
            AppendField(m_line, items[i], true);
        }
        return *this;
    }
    std::wstring Take() { return std::move(m_line); }

private:
    std::wstring m_line;
};

bool List(FieldCursor& cursor, std::vector<std::wstring>& items)
{
    const std::wstring* field;
    if (!cursor.Next(field)) return false;
    items.clear();
    SplitString(*field, L";", items);
    return true;
}

}  // namespace

std::shared_ptr<C3DPlaceData> CreatePlaceData(int type)
{
    switch (type) {
        case C3DPlaceData::TYPE_INSTANCE:
            return std::make_shared<C3DPlaceData_Instance>();
        case C3DPlaceData::TYPE_WORKPLANE:
            return std::make_shared<C3DPlaceData_WorkPlane>();
        case C3DPlaceData::TYPE_BALLOON:
            return std::make_shared<C3DPlaceData_Balloon>();
        case C3DPlaceData::TYPE_LEADER:
            return std::make_shared<C3DPlaceData_Leader>();
        case C3DPlaceData::TYPE_MOVELINE:
            return std::make_shared<C3DPlaceData_MoveLine>();
        default:
            return nullptr;
    }
}

// Instance.

bool C3DPlaceData_Instance::Parse(const FieldList& fields)
{
    FieldCursor cursor(fields);
    const std::wstring* field;
    int version = 0;
    if (!cursor.Next(field) || !cursor.Int(version) || version != kRecordVersion) return false;
    if (!cursor.Text(m_partsId) || !cursor.Text(m_instanceId) || !cursor.Text(m_parentId)) return false;
    m_xform = ON_Xform(0.0);
    m_xform.m_xform[3][3] = 1.0;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) {
            if (!cursor.Next(field)) return false;
            m_xform.m_xform[row][column] = StrictDouble(*field);
        }
    int flag = 0;
    if (!cursor.Int(flag)) return false;
    m_bFlag = flag != 0;
    return true;
}

std::wstring C3DPlaceData_Instance::ToText() const
{
    LineWriter line(m_nType);
    line.Text(m_partsId, true).Text(m_instanceId, true).Text(m_parentId, true);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) line.Number(m_xform.m_xform[row][column]);
    line.Int(m_bFlag ? 1 : 0);
    return line.Take();
}

// Work plane.

C3DPlaceData_WorkPlane::C3DPlaceData_WorkPlane() : C3DPlaceData(TYPE_WORKPLANE)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_matrix[r][c] = r == c ? 1.0 : 0.0;
}

bool C3DPlaceData_WorkPlane::Parse(const FieldList& fields)
{
    FieldCursor cursor(fields);
    if (!Head(cursor, TYPE_WORKPLANE)) return false;
    for (auto& row : m_matrix)
        for (double& value : row)
            if (!cursor.Lenient(value)) return false;
    return cursor.Lenient(m_dScale) && cursor.Lenient(m_dViewAngle) && cursor.Int(m_nWidth) && cursor.Int(m_nHeight);
}

std::wstring C3DPlaceData_WorkPlane::ToText() const
{
    LineWriter line(m_nType);
    for (const auto& row : m_matrix)
        for (double value : row) line.Number(value);
    line.Number(m_dScale).Number(m_dViewAngle).Int(m_nWidth).Int(m_nHeight);
    return line.Take();
}

// Balloon.

bool C3DPlaceData_Balloon::Parse(const FieldList& fields)
{
    FieldCursor cursor(fields);
    if (!Head(cursor, TYPE_BALLOON)) return false;
    if (!cursor.Text(m_id) || !cursor.Text(m_text) || !cursor.Int(m_nKind) || m_nKind != 0) return false;
    if (!List(cursor, m_list1) || !List(cursor, m_list2) || !List(cursor, m_list3)) return false;
    return cursor.Int(m_x) && cursor.Int(m_y);
}

std::wstring C3DPlaceData_Balloon::ToText() const
{
    LineWriter line(m_nType);
    line.Text(m_id, true).Text(m_text, false).Int(m_nKind).List(m_list1).List(m_list2).List(m_list3);
    line.Int(m_x).Int(m_y);
    return line.Take();
}

// Leader.

bool C3DPlaceData_Leader::Parse(const FieldList& fields)
{
    FieldCursor cursor(fields);
    if (!Head(cursor, TYPE_LEADER)) return false;
    int count = 0;
    if (!cursor.Text(m_id) || !cursor.Int(m_nKind) || m_nKind != 0 || !cursor.Int(count)) return false;
    if (count < 0) throw std::length_error("negative leader point count");
    // The count comes from outside: the points must be there before any room is made for them.
    if (cursor.Remaining() / 2 < static_cast<std::size_t>(count)) return false;
    m_points.resize(static_cast<std::size_t>(count));
    for (auto& [x, y] : m_points)
        if (!cursor.Int(x) || !cursor.Int(y)) return false;
    return true;
}

std::wstring C3DPlaceData_Leader::ToText() const
{
    LineWriter line(m_nType);
    line.Text(m_id, true).Int(m_nKind).Int(static_cast<int>(m_points.size()));
    for (const auto& [x, y] : m_points) line.Int(x).Int(y);
    return line.Take();
}

// Move line.

bool C3DPlaceData_MoveLine::Parse(const FieldList& fields)
{
    FieldCursor cursor(fields);
    if (!Head(cursor, TYPE_MOVELINE)) return false;
    if (!cursor.Text(m_name) || !cursor.Int(m_nKind) || m_nKind != 0) return false;
    for (double& value : m_start)
        if (!cursor.Lenient(value)) return false;
    for (double& value : m_end)
        if (!cursor.Lenient(value)) return false;
    int visible = 0;
    if (!cursor.Int(visible)) return false;
    m_bVisible = visible != 0;
    // The instance identifier came later: a line without it is complete.
    if (cursor.Remaining() > 0) cursor.Text(m_instanceId);
    return true;
}

std::wstring C3DPlaceData_MoveLine::ToText() const
{
    LineWriter line(m_nType);
    line.Text(m_name, false).Int(m_nKind);
    for (double value : m_start) line.Number(value);
    for (double value : m_end) line.Number(value);
    line.Int(m_bVisible ? 1 : 0).Text(m_instanceId, true);
    return line.Take();
}
