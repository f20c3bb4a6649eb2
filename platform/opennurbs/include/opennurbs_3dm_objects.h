#pragma once
// Points and block instances.
#include "opennurbs_archive.h"

// A point object.
class ON_Point : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_Point);

public:
    ON_3dPoint point;

    ON_Point();
    explicit ON_Point(const ON_3dPoint& p);
    ON_Point(double x, double y, double z);
    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
};

// A set of points with optional normals, colours and values; bit 1 of m_flags = ordered, bit 2 = m_plane valid.
class ON_PointCloud : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_PointCloud);

public:
    ON_SimpleArray<ON_3dPoint> m_P;
    ON_SimpleArray<ON_3dVector> m_N;
    ON_SimpleArray<ON_Color> m_C;
    ON_SimpleArray<double> m_V;
    // Hidden flags, in memory only (never stored): m_hidden_count counts the true entries; a point without a flag
    // is shown.
    ON_SimpleArray<bool> m_H;
    ON_Plane m_plane;
    ON_BoundingBox m_bbox;  // cached; recomputed when not valid
    unsigned int m_flags = 0;

    ON_PointCloud();
    int PointCount() const { return m_P.Count(); }
    bool HasPointNormals() const { return m_N.Count() > 0 && m_N.Count() == m_P.Count(); }
    bool HasPointColors() const { return m_C.Count() > 0 && m_C.Count() == m_P.Count(); }
    ON_3dPoint& operator[](int i) { return m_P[i]; }
    const ON_3dPoint& operator[](int i) const { return m_P[i]; }
    void InvalidateBoundingBox();
    void ClearBoundingBox() override { InvalidateBoundingBox(); }

    unsigned int HiddenPointCount() const { return m_hidden_count; }
    // Null when no point has a flag.
    const bool* HiddenPointArray() const { return m_hidden_count > 0 && m_H.Count() > 0 ? m_H.Array() : nullptr; }
    bool PointIsHidden(int point_index) const
    {
        return point_index >= 0 && point_index < m_H.Count() && m_H[point_index];
    }
    // Sets one flag (the flag array grows to the point count); an index outside the points changes nothing.
    void SetHiddenPointFlag(int point_index, bool bHidden);
    void DestroyHiddenPointArray();

    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    unsigned int m_hidden_count = 0;
};

// A grid of points, in memory only: openNURBS neither writes nor reads it. Points are kept row by row, the first
// grid index outer.
class ON_PointGrid : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_PointGrid);

public:
    ON_PointGrid();
    ON_PointGrid(int point_count0, int point_count1);
    // Sizes the grid (every point the origin); false, and an empty grid, for a count below 1.
    bool Create(int point_count0, int point_count1);
    void Destroy();

    int PointCount(int dir) const { return (dir == 0 || dir == 1) ? m_point_count[dir] : 0; }
    int PointCount() const { return m_point_count[0] * m_point_count[1]; }
    ON_3dPoint& Point(int i, int j) { return m_point[i * m_point_stride0 + j]; }
    ON_3dPoint Point(int i, int j) const;
    bool SetPoint(int i, int j, const ON_3dPoint& point);
    bool GetPoint(int i, int j, ON_3dPoint& point) const;
    ON_3dPoint* operator[](int i) { return m_point.Array() + i * m_point_stride0; }
    const ON_3dPoint* operator[](int i) const { return m_point.Array() + i * m_point_stride0; }

    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    // Both fail: the class has no archive form.
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    int m_point_count[2] = {0, 0};
    int m_point_stride0 = 0;
    ON_3dPointArray m_point;
};

// A block definition: the ids of its member objects (object-table records in idef mode) and how it is kept.
class ON_InstanceDefinition : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_InstanceDefinition);

public:
    enum IDEF_UPDATE_TYPE : unsigned int {
        static_def = 0,
        embedded_def = 1,  // read as static
        linked_and_embedded_def = 2,
        linked_def = 3,
        force_32bit_idef_update_type = 0xFFFFFFFF
    };

    ON_UUID m_uuid{};
    ON_SimpleArray<ON_UUID> m_object_uuid;
    ON_wString m_name;
    ON_wString m_description;
    ON_wString m_url;
    ON_wString m_url_tag;
    ON_BoundingBox m_bbox;
    IDEF_UPDATE_TYPE m_idef_update_type = static_def;
    ON_wString m_source_archive;
    unsigned char m_source_archive_checksum[48] = {};
    unsigned int m_us_unit_system = 0;  // ON::LengthUnitSystem of the definition
    double m_us_custom_unit_scale = 1.0;
    ON_wString m_us_custom_unit_name;
    int m_idef_update_depth = 0;
    unsigned int m_linked_component_appearance = 0;

    ON_InstanceDefinition();
    const wchar_t* Name() const { return static_cast<const wchar_t*>(m_name); }
    ON_UUID Uuid() const { return m_uuid; }
    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

private:
    // The form of version-6 and newer files: component attributes, then the definition.
    bool ReadComponentForm(ON_BinaryArchive& archive);
};

// A placed block: definition id, definition-to-world transform and the cached world box.
class ON_InstanceRef : public ON_Geometry {
    ON_OBJECT_DECLARE(ON_InstanceRef);

public:
    ON_UUID m_instance_definition_uuid{};
    ON_Xform m_xform;
    ON_BoundingBox m_bbox;

    ON_InstanceRef();
    ON::object_type ObjectType() const override;
    int Dimension() const override;
    bool GetBBox(double* boxmin, double* boxmax, bool bGrowBox = false) const override;
    bool Transform(const ON_Xform& xform) override;
    bool IsValid(ON_TextLog* text_log = nullptr) const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
};
