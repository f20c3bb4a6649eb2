#pragma once
// Placement records: placed instances, the work plane, balloons, leaders and move lines, each with its
// one-line text form ("type,1,...") and its parse from the fields of such a line.
#include <opennurbs.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kymodel/KymInstance.h"
#include "merovant/TextFields.h"

class PartsAssy;

namespace Ky {
class KyvView;
}

class C3DPlaceData {
public:
    enum : int { TYPE_INSTANCE = 1, TYPE_WORKPLANE = 2, TYPE_BALLOON = 3, TYPE_LEADER = 4, TYPE_MOVELINE = 6 };

    explicit C3DPlaceData(int type) : m_nType(type) {}
    C3DPlaceData(const C3DPlaceData&) = default;
    C3DPlaceData& operator=(const C3DPlaceData&) = default;
    virtual ~C3DPlaceData() = default;

    // The fields of one line, the type field included. False when a required field is missing or a
    // check fails; the record then holds what was read so far.
    virtual bool Parse(const FieldList& fields) = 0;
    // The line without line end, fields joined by ",".
    virtual std::wstring ToText() const = 0;

    int GetType() const { return m_nType; }

    int m_nType;
};

using C3DPlaceDataList = std::vector<std::shared_ptr<C3DPlaceData>>;

// A fresh record of the kind the type names; null for any other type.
std::shared_ptr<C3DPlaceData> CreatePlaceData(int type);

class C3DPlaceData_Instance : public C3DPlaceData {
public:
    C3DPlaceData_Instance() : C3DPlaceData(TYPE_INSTANCE) {}
    // Throws boost::bad_lexical_cast on a transform number that is not wholly a number.
    bool Parse(const FieldList& fields) override;
    std::wstring ToText() const override;

    std::wstring m_partsId;
    std::wstring m_instanceId;
    std::wstring m_parentId;
    ON_Xform m_xform{1.0};
    bool m_bFlag = true;
    // Links rebuilt after reading: the parts-list entry and the model's instance.
    std::shared_ptr<PartsAssy> m_pPartsAssy;
    boost::intrusive_ptr<Ky::KymInstance> m_pInstance;
    std::vector<boost::intrusive_ptr<Ky::KymModelObject>> m_modelObjects;
};

class C3DPlaceData_WorkPlane : public C3DPlaceData {
public:
    C3DPlaceData_WorkPlane();
    bool Parse(const FieldList& fields) override;
    std::wstring ToText() const override;

    // Camera and client size of the view.
    void CaptureFromView(const Ky::KyvView& view);
    // Resizes the main window by the size differences when both differ, then turns the view's camera
    // to the stored one and repaints the view.
    void ApplyToView(Ky::KyvView& view) const;

    double m_matrix[4][4];
    double m_dScale = 1.0;
    double m_dViewAngle = 1.0;
    int m_nWidth = 1;
    int m_nHeight = 1;
};

class C3DPlaceData_Balloon : public C3DPlaceData {
public:
    C3DPlaceData_Balloon() : C3DPlaceData(TYPE_BALLOON) {}
    bool Parse(const FieldList& fields) override;
    std::wstring ToText() const override;

    std::wstring m_id;
    std::wstring m_text;
    int m_nKind = 0;
    std::vector<std::wstring> m_list1;
    std::vector<std::wstring> m_list2;
    std::vector<std::wstring> m_list3;
    int m_x = 0;
    int m_y = 0;
};

class C3DPlaceData_Leader : public C3DPlaceData {
public:
    C3DPlaceData_Leader() : C3DPlaceData(TYPE_LEADER) {}
    // Throws std::length_error on a negative point count.
    bool Parse(const FieldList& fields) override;
    std::wstring ToText() const override;

    std::wstring m_id;
    int m_nKind = 0;
    std::vector<std::pair<int, int>> m_points;
};

class C3DPlaceData_MoveLine : public C3DPlaceData {
public:
    C3DPlaceData_MoveLine() : C3DPlaceData(TYPE_MOVELINE) {}
    bool Parse(const FieldList& fields) override;
    std::wstring ToText() const override;

    std::wstring m_name;
    int m_nKind = 0;
    double m_start[3] = {0, 0, 0};
    double m_end[3] = {0, 0, 0};
    std::wstring m_instanceId;
    bool m_bVisible = true;
};
