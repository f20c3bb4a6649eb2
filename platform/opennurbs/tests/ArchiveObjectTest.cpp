#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "opennurbs.h"

namespace {

// Writes objects with WriteObject into a plain archive.
bool WriteObjects(ON_Buffer& buffer, std::initializer_list<const ON_Object*> objects)
{
    ON_BinaryArchiveBuffer ar(ON::write, &buffer);
    for (const ON_Object* o : objects)
        if (!ar.WriteObject(o)) return false;
    return true;
}

}  // namespace

TEST(ArchiveObject, PointsAndInstancesRoundTripByClassId)
{
    ON_Point point(1, 2, 3);
    ON_InstanceRef ref;
    ON_CreateUuid(ref.m_instance_definition_uuid);
    ref.m_xform = ON_Xform::IdentityTransformation;
    ref.m_xform.m_xform[0][3] = 10;
    ref.m_bbox = ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(11, 1, 1));
    ON_InstanceDefinition idef;
    ON_CreateUuid(idef.m_uuid);
    idef.m_name = L"Bolt";
    idef.m_object_uuid.Append(ref.m_instance_definition_uuid);
    idef.m_bbox = ref.m_bbox;

    ON_Buffer buffer;
    ASSERT_TRUE(WriteObjects(buffer, {&point, &ref, &idef, nullptr}));
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ON_Object* read[4] = {};
    for (auto& r : read) ASSERT_EQ(ar.ReadObject(&r), 1);
    std::unique_ptr<ON_Object> keep[4] = {std::unique_ptr<ON_Object>(read[0]), std::unique_ptr<ON_Object>(read[1]),
                                          std::unique_ptr<ON_Object>(read[2]), std::unique_ptr<ON_Object>(read[3])};
    const ON_Point* p = ON_Point::Cast(read[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->point, point.point);
    EXPECT_EQ(p->BoundingBox().m_max, point.point);
    const ON_InstanceRef* r = ON_InstanceRef::Cast(read[1]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_instance_definition_uuid, ref.m_instance_definition_uuid);
    EXPECT_EQ(r->m_xform.m_xform[0][3], 10);
    EXPECT_EQ(r->BoundingBox().m_max, ON_3dPoint(11, 1, 1));  // the stored box, as is
    const ON_InstanceDefinition* d = ON_InstanceDefinition::Cast(read[2]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_name, ON_wString(L"Bolt"));
    ASSERT_EQ(d->m_object_uuid.Count(), 1);
    EXPECT_EQ(d->m_object_uuid[0], ref.m_instance_definition_uuid);
    EXPECT_EQ(d->m_idef_update_type, ON_InstanceDefinition::static_def);
    EXPECT_EQ(read[3], nullptr);  // the null object
    EXPECT_EQ(ar.BadCRCCount(), 0);
    EXPECT_EQ(ar.CriticalErrorCount(), 0);
}

TEST(ArchiveObject, UnknownClassIsSkippedAndTheNextObjectReads)
{
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        const ON_UUID unknown = ON_UuidFromString("0559733B-5332-49d1-A936-0532AC76ADE5");  // a hatch
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS, 0);
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_UUID, 0);
        ar.WriteUuid(unknown);
        ar.EndWrite3dmChunk();
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_DATA, 0);
        ar.WriteDouble(3.0);
        ar.EndWrite3dmChunk();
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_END, 0);
        ar.EndWrite3dmChunk();
        ar.EndWrite3dmChunk();
        ON_Point point(4, 5, 6);
        ar.WriteObject(point);
    }
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ON_Object* object = nullptr;
    EXPECT_EQ(ar.ReadObject(&object), 3);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(ar.ReadObject(&object), 1);
    std::unique_ptr<ON_Object> keep(object);
    ASSERT_NE(ON_Point::Cast(object), nullptr);
    EXPECT_EQ(ON_Point::Cast(object)->point, ON_3dPoint(4, 5, 6));
}

TEST(ArchiveObject, DamagedObjectDataFailsWithAMessage)
{
    ON_Buffer buffer;
    ON_InstanceDefinition idef;
    idef.m_name = L"a name long enough to be cut";
    ASSERT_TRUE(WriteObjects(buffer, {&idef}));
    // Cut the data chunk short by lowering its stored length: the name then runs past the chunk.
    std::vector<unsigned char> v(buffer.Data(), buffer.Data() + buffer.Size());
    const size_t data_length_at = 8 + 8 + 20 + 4;
    std::uint32_t length = 0;
    std::memcpy(&length, v.data() + data_length_at, 4);
    length -= 40;
    std::memcpy(v.data() + data_length_at, &length, 4);
    ON_Buffer bad;
    bad.Write(v.size(), v.data());
    std::string text;
    ON_TextLog log(text);
    ON_BinaryArchiveBuffer ar(ON::read, &bad);
    ar.SetErrorLog(&log);
    ON_Object* object = nullptr;
    EXPECT_EQ(ar.ReadObject(&object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(text.find("ON_InstanceDefinition"), std::string::npos) << text;
}

TEST(ArchiveObject, NurbsCurveRoundTripsAndReadsUnderTheModellerAlias)
{
    ON_NurbsCurve curve(3, true, 4, 5);
    for (int i = 0; i < curve.KnotCount(); ++i) curve.SetKnot(i, i < 3 ? 0.0 : (i > 4 ? 2.0 : i - 2.0));
    for (int i = 0; i < 5; ++i) curve.SetCV(i, ON_4dPoint(i, i * i, 1, 1 + 0.5 * i));
    ON_Buffer buffer;
    ASSERT_TRUE(WriteObjects(buffer, {&curve}));
    // The same data under the modeller's TL_NurbsCurve class id.
    std::vector<unsigned char> v(buffer.Data(), buffer.Data() + buffer.Size());
    const ON_UUID alias = ON_UuidFromString("5EAF1119-0B51-11d4-BFFE-0010830122F0");
    ON_Buffer aliased;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &aliased);
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS, 0);
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_UUID, 0);
        ar.WriteUuid(alias);
        ar.EndWrite3dmChunk();
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_DATA, 0);
        ASSERT_TRUE(curve.Write(ar));
        ar.EndWrite3dmChunk();
        ar.BeginWrite3dmChunk(TCODE_OPENNURBS_CLASS_END, 0);
        ar.EndWrite3dmChunk();
        ar.EndWrite3dmChunk();
    }
    for (ON_Buffer* b : {&buffer, &aliased}) {
        ON_BinaryArchiveBuffer ar(ON::read, b);
        ON_Object* object = nullptr;
        ASSERT_EQ(ar.ReadObject(&object), 1);
        std::unique_ptr<ON_Object> keep(object);
        const ON_NurbsCurve* c = ON_NurbsCurve::Cast(object);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Dimension(), 3);
        EXPECT_TRUE(c->IsRational());
        EXPECT_EQ(c->Order(), 4);
        ASSERT_EQ(c->CVCount(), 5);
        for (int i = 0; i < c->KnotCount(); ++i) EXPECT_EQ(c->Knot(i), curve.Knot(i));
        ON_4dPoint p, q;
        c->GetCV(4, p);
        curve.GetCV(4, q);
        EXPECT_EQ(p, q);
        EXPECT_EQ(ar.BadCRCCount(), 0);
    }
}

TEST(ArchiveObject, PointCloudAndNurbsSurfaceRoundTrip)
{
    ON_PointCloud cloud;
    cloud.m_P.Append(ON_3dPoint(1, 2, 3));
    cloud.m_P.Append(ON_3dPoint(-1, 5, 0));
    cloud.m_C.Append(ON_Color(10, 20, 30));
    cloud.m_C.Append(ON_Color(40, 50, 60));
    ON_NurbsSurface surface(3, false, 2, 3, 2, 3);
    for (int d = 0; d < 2; ++d)
        for (int k = 0; k < surface.KnotCount(d); ++k) surface.SetKnot(d, k, k < surface.Order(d) - 1 ? 0.0 : 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) surface.SetCV(i, j, ON_3dPoint(i, j, i * j));
    ON_Buffer buffer;
    ASSERT_TRUE(WriteObjects(buffer, {&cloud, &surface}));
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ON_Object* a = nullptr;
    ON_Object* b = nullptr;
    ASSERT_EQ(ar.ReadObject(&a), 1);
    ASSERT_EQ(ar.ReadObject(&b), 1);
    std::unique_ptr<ON_Object> ka(a), kb(b);
    const ON_PointCloud* c = ON_PointCloud::Cast(a);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->PointCount(), 2);
    EXPECT_TRUE(c->HasPointColors());
    EXPECT_EQ(c->BoundingBox().m_min, ON_3dPoint(-1, 2, 0));
    const ON_NurbsSurface* s = ON_NurbsSurface::Cast(b);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Order(0), 2);
    EXPECT_EQ(s->Order(1), 3);
    ON_3dPoint p;
    s->GetCV(1, 2, p);
    EXPECT_EQ(p, ON_3dPoint(1, 2, 2));
    EXPECT_EQ(ar.BadCRCCount(), 0);
}

TEST(ArchiveObject, ArcsKeepPlaneRadiusAndAngles)
{
    ON_Plane plane = ON_Plane::World_xy;
    plane.origin = ON_3dPoint(1, 2, 3);
    ON_Arc arc(ON_Circle(plane, 2.5), ON_Interval(0.25, 2.0));
    ON_Buffer buffer;
    {
        ON_BinaryArchiveBuffer ar(ON::write, &buffer);
        ASSERT_TRUE(ar.WriteArc(arc));
    }
    EXPECT_EQ(buffer.Size(), 224u);
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    ON_Arc back;
    ASSERT_TRUE(ar.ReadArc(back));
    EXPECT_EQ(back.plane.origin, arc.plane.origin);
    EXPECT_EQ(back.radius, 2.5);
    EXPECT_EQ(back.m_angle, arc.m_angle);
}

TEST(ArchiveObject, CurveAndSurfaceClassesRoundTripWithTheirBoxes)
{
    ON_3dPointArray points;
    points.Append(ON_3dPoint(0, 0, 0));
    points.Append(ON_3dPoint(2, 1, 0));
    points.Append(ON_3dPoint(3, -1, 4));
    ON_Plane plane = ON_Plane::World_xy;
    plane.origin = ON_3dPoint(1, 1, 1);
    auto* poly = new ON_PolyCurve();
    poly->Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    poly->Append(new ON_ArcCurve(ON_Arc(ON_Circle(plane, 1.0), ON_Interval(-0.5 * ON_PI, 0.0))));
    ON_PlaneSurface plane_surface(plane);
    plane_surface.SetExtents(0, ON_Interval(-1, 2), true);
    plane_surface.SetExtents(1, ON_Interval(0, 3), true);
    ON_RevSurface rev;
    rev.m_curve = new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 2));
    rev.m_axis = ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1));
    rev.m_angle.Set(0, 2 * ON_PI);
    rev.m_t = rev.m_angle;
    ON_SumSurface sum;
    sum.m_curve[0] = new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    sum.m_curve[1] = new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 2, 1));
    const ON_PolylineCurve polyline(points);
    const std::unique_ptr<ON_PolyCurve> keep_poly(poly);
    const ON_Geometry* objects[] = {&polyline, poly, &plane_surface, &rev, &sum};

    ON_Buffer buffer;
    ASSERT_TRUE(WriteObjects(buffer, {objects[0], objects[1], objects[2], objects[3], objects[4]}));
    ON_BinaryArchiveBuffer ar(ON::read, &buffer);
    for (const ON_Geometry* original : objects) {
        ON_Object* read = nullptr;
        ASSERT_EQ(ar.ReadObject(&read), 1) << original->ClassId()->ClassName();
        std::unique_ptr<ON_Object> keep(read);
        EXPECT_EQ(read->ClassId(), original->ClassId());
        const ON_BoundingBox a = original->BoundingBox(), b = ON_Geometry::Cast(read)->BoundingBox();
        EXPECT_TRUE(a.IsValid()) << original->ClassId()->ClassName();
        EXPECT_EQ(a.m_min, b.m_min) << original->ClassId()->ClassName();
        EXPECT_EQ(a.m_max, b.m_max) << original->ClassId()->ClassName();
    }
    EXPECT_EQ(ar.BadCRCCount(), 0);
    EXPECT_EQ(ar.CriticalErrorCount(), 0);
}

// A stored polycurve segment whose domain runs backwards (fuzz input under an extrusion) or is empty cannot join
// the polycurve: the read refuses it with a message and frees the segment (ASan's leak check sees it otherwise).
TEST(ArchiveObject, PolyCurveSegmentsWithABackwardOrEmptyDomainAreRefusedAndFreed)
{
    struct Case {
        const char* name;
        double t0, t1;
    };
    for (const Case& c : {Case{"backward", 1.0, 0.0}, Case{"empty", 1.0, 1.0}}) {
        SCOPED_TRACE(c.name);
        ON_PolyCurve poly;
        ASSERT_TRUE(poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))));
        auto* bad = new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0));
        bad->m_t.Set(c.t0, c.t1);
        poly.m_segment.Append(bad);
        poly.m_t.Append(2.0);
        ON_Buffer buffer;
        ASSERT_TRUE(WriteObjects(buffer, {&poly}));
        std::string text;
        ON_TextLog log(text);
        ON_BinaryArchiveBuffer ar(ON::read, &buffer);
        ar.SetErrorLog(&log);
        ON_Object* object = nullptr;
        EXPECT_EQ(ar.ReadObject(&object), 0);
        EXPECT_EQ(object, nullptr);
        delete object;
        EXPECT_NE(text.find("polycurve segment 1 has a domain that does not increase"), std::string::npos) << text;
    }
}
