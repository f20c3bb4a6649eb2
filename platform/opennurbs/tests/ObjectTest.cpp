/*
 * Registers four small classes with the openNURBS run-time type registry and uses them to check
 * lookup, casting, copying, user data and basic geometry transforms. Each class gets its
 * descriptor from a declare and implement macro pair, and the tests reach that descriptor by name,
 * by id or through an instance. Copying is checked along two paths: C++ copy construction, which
 * also decides the fate of attached user data, and CopyFrom, which goes through the copy function
 * a class registered. The last tests cover the library's nested begin and end counter and its
 * conversions from integers to enums and units.
 */
#include <gtest/gtest.h>

#include <memory>

#include "opennurbs.h"

// Outside the anonymous namespace: the registry keeps their class ids by name.
namespace objecttest {
// Smallest concrete geometry: it supplies a box and a transform, and the inherited BoundingBox,
// Translate, Scale, Rotate and SwapCoordinates reach the stored point through these two overrides.
class TestPoint : public ON_Geometry {
    ON_OBJECT_DECLARE(TestPoint);

public:
    ON_3dPoint point = ON_origin;
    bool GetBBox(double* boxmin, double* boxmax, bool grow) const override
    {
        // Both corners are the same point, so the box has no extent. With grow set, the incoming
        // arrays are enlarged instead of replaced: a box at the origin grown by (1,2,3) ends with
        // that point as its maximum.
        return ON_BoundingBoxToArrays(ON_BoundingBox(point, point), boxmin, boxmax, grow);
    }
    bool Transform(const ON_Xform& xform) override
    {
        point.Transform(xform);
        // The base call passes the transform on to attached user data. Without it the point would
        // move but a tag's m_userdata_xform would stay at the identity.
        return ON_Geometry::Transform(xform);
    }
};
ON_OBJECT_IMPLEMENT(TestPoint, ON_Geometry, "0E7B8F2A-3C41-4D5E-9A6B-7C8D9E0F1A2B")

class TestTag : public ON_UserData {
    ON_OBJECT_DECLARE(TestTag);

public:
    TestTag()
    {
        // This identifies the item on its owner and differs from the class id registered below.
        // Every TestTag carries the same value, so one object can hold only one of them.
        m_userdata_uuid = ON_UuidFromString("5B1A3C2D-0000-4000-8000-000000000001");
        // A nonzero count lets the item follow its owner when that is copied, and each copy's
        // count is one higher: 1 here becomes 2 on the copy.
        m_userdata_copycount = 1;
    }
    int value = 0;
};
ON_OBJECT_IMPLEMENT(TestTag, ON_UserData, "5B1A3C2D-0000-4000-8000-0000000000FF")

// A line with a copy function of its own, and one registered without any.
class TaggedLine : public ON_LineCurve {
    ON_OBJECT_DECLARE(TaggedLine);

public:
    int tag = 0;
    // Shared by all instances and never reset, so a test has to compare it with a value read
    // beforehand.
    static inline int copies = 0;
};
// Registered as the copy function of TaggedLine. Both objects must really be TaggedLine or derived
// from it; a plain ON_LineCurve casts to null, and the function then returns false before touching
// the destination or the counter.
bool CopyTaggedLine(const ON_Object* source, ON_Object* destination)
{
    const TaggedLine* from = TaggedLine::Cast(source);
    TaggedLine* to = TaggedLine::Cast(destination);
    if (!from || !to) return false;
    *to = *from;
    ++TaggedLine::copies;
    return true;
}
// The trailing argument is the copy function that CopyFrom will call. It is optional, and the next
// class leaves it out.
ON_OBJECT_IMPLEMENT_BODY(
    TaggedLine, ON_LineCurve, "5B1A3C2D-0000-4000-8000-000000000010", []() -> ON_Object* { return new TaggedLine(); },
    return new TaggedLine(*this), CopyTaggedLine)

class UncopiedLine : public ON_LineCurve {
    ON_OBJECT_DECLARE(UncopiedLine);
};
ON_OBJECT_IMPLEMENT_BODY(
    UncopiedLine, ON_LineCurve, "5B1A3C2D-0000-4000-8000-000000000011",
    []() -> ON_Object* { return new UncopiedLine(); }, return new UncopiedLine(*this))
}  // namespace objecttest

namespace {
using objecttest::TaggedLine;
using objecttest::TestPoint;
using objecttest::TestTag;
using objecttest::UncopiedLine;

TEST(Object, OneRegistryFindsClassesByNameAndId)
{
    const ON_ClassId* id = ON_ClassId::ClassId("TestPoint");
    // Comparing addresses, not contents, shows that there is a single descriptor per class,
    // whichever way it is looked up.
    ASSERT_EQ(id, &TestPoint::m_TestPoint_class_rtti);
    EXPECT_EQ(ON_ClassId::ClassId(ON_UuidFromString("0E7B8F2A-3C41-4D5E-9A6B-7C8D9E0F1A2B")), id);
    EXPECT_EQ(id->BaseClass(), &ON_Geometry::m_ON_Geometry_class_rtti);
    EXPECT_EQ(ON_Geometry::m_ON_Geometry_class_rtti.BaseClass(), &ON_Object::m_ON_Object_class_rtti);
    EXPECT_TRUE(id->IsDerivedFrom(&ON_Object::m_ON_Object_class_rtti));
    EXPECT_FALSE(ON_Object::m_ON_Object_class_rtti.IsDerivedFrom(id));
    EXPECT_EQ(ON_ClassId::ClassId("NoSuchClass"), nullptr);

    // Create returns a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ON_Object> made(id->Create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassId(), id);
    EXPECT_EQ(ON_ClassId::ClassId("ON_Geometry")->Create(), nullptr);  // abstract
}

TEST(Object, CastAndDuplicate)
{
    TestPoint p;
    p.point = ON_3dPoint(1, 2, 3);
    ON_Object* o = &p;
    EXPECT_EQ(TestPoint::Cast(o), &p);
    EXPECT_EQ(ON_Geometry::Cast(o), &p);
    EXPECT_EQ(TestTag::Cast(o), nullptr);
    // The cast gives the null a definite type, since Cast accepts both const and non-const
    // pointers.
    EXPECT_EQ(TestPoint::Cast(static_cast<ON_Object*>(nullptr)), nullptr);
    EXPECT_TRUE(p.IsKindOf(&ON_Geometry::m_ON_Geometry_class_rtti));

    std::unique_ptr<TestPoint> d(p.Duplicate());
    EXPECT_EQ(d->point, p.point);
    // Called through the base pointer, this still yields a full TestPoint, but typed as ON_Object,
    // so the result has to be cast before its point can be read.
    std::unique_ptr<ON_Object> d2(o->DuplicateObject());
    EXPECT_EQ(TestPoint::Cast(d2.get())->point, p.point);
}

TEST(Object, CopyFromUsesTheClassCopyFunction)
{
    EXPECT_NE(ON_ClassId::ClassId("ON_NurbsCurve")->Copy(), nullptr);
    EXPECT_EQ(ON_ClassId::ClassId("ON_Curve")->Copy(), nullptr);  // abstract
    EXPECT_EQ(ON_ClassId::ClassId("TaggedLine")->Copy(), &objecttest::CopyTaggedLine);
    EXPECT_EQ(ON_ClassId::ClassId(ON_UuidFromString("5B1A3C2D-0000-4000-8000-000000000011"))->Copy(), nullptr);

    // A NURBS curve gets its own copy of the source's data.
    ON_NurbsCurve source;
    ASSERT_TRUE(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0)).GetNurbForm(source));
    ON_NurbsCurve target;
    ASSERT_TRUE(target.CopyFrom(&source));
    EXPECT_EQ(target.CVCount(), source.CVCount());
    EXPECT_EQ(target.PointAtEnd(), ON_3dPoint(3, 4, 0));
    // The NURBS form of a line has two control points, so index 1 is the end point. Moving it
    // would also move the target's end if the two curves shared their control point array.
    source.SetCV(1, ON_3dPoint(9, 9, 9));
    EXPECT_EQ(target.PointAtEnd(), ON_3dPoint(3, 4, 0));

    // Sources of another class are refused and change nothing; derived ones are copied as the base.
    ON_LineCurve line(ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2));
    const ON_ArcCurve arc(ON_Circle(ON_3dPoint(0, 0, 0), 1.0));
    EXPECT_FALSE(line.CopyFrom(&arc));
    EXPECT_FALSE(line.CopyFrom(nullptr));
    EXPECT_EQ(line.m_line.from, ON_3dPoint(1, 1, 1));
    // Copying an object onto itself counts as success.
    EXPECT_TRUE(line.CopyFrom(&line));
    TaggedLine tagged;
    tagged.m_line = ON_Line(ON_3dPoint(5, 0, 0), ON_3dPoint(6, 0, 0));
    tagged.tag = 7;
    // The copy function comes from the destination's class, so only the ON_LineCurve part arrives
    // and the tag is dropped.
    EXPECT_TRUE(line.CopyFrom(&tagged));
    EXPECT_EQ(line.m_line.from, ON_3dPoint(5, 0, 0));

    // The class's own function is the one used; a class that registered none cannot copy, even from
    // its own kind, though its base class could.
    TaggedLine other;
    const int before = TaggedLine::copies;
    EXPECT_TRUE(other.CopyFrom(&tagged));
    EXPECT_EQ(TaggedLine::copies, before + 1);
    EXPECT_EQ(other.tag, 7);
    // The reverse direction fails: line is a plain ON_LineCurve, so the source cast in
    // CopyTaggedLine gives null.
    EXPECT_FALSE(other.CopyFrom(&line));
    UncopiedLine uncopied, uncopiedSource;
    EXPECT_FALSE(uncopied.CopyFrom(&uncopiedSource));
}

TEST(Object, UserDataIsOwnedCopiedAndTransformed)
{
    TestPoint p;
    auto* tag = new TestTag;
    tag->value = 7;
    // A successful attach hands the item to p, which deletes it later. A refused attach leaves
    // ownership with the caller, which is why twin is deleted by hand below.
    ASSERT_TRUE(p.AttachUserData(tag));
    EXPECT_FALSE(p.AttachUserData(tag));  // already owned
    auto* twin = new TestTag;
    EXPECT_FALSE(p.AttachUserData(twin));  // same item id
    delete twin;
    EXPECT_EQ(tag->Owner(), &p);
    EXPECT_EQ(p.GetUserData(tag->m_userdata_uuid), tag);

    // The copy constructor duplicates the item, so the copy holds a separate object with the same
    // value.
    TestPoint copy(p);
    auto* copied = TestTag::Cast(copy.GetUserData(tag->m_userdata_uuid));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, tag);
    EXPECT_EQ(copied->value, 7);
    EXPECT_EQ(copied->m_userdata_copycount, 2u);

    p.Translate(ON_3dVector(1, 0, 0));
    EXPECT_EQ(p.point, ON_3dPoint(1, 0, 0));
    // The item records the transforms applied to its owner. It started at the identity, so after
    // one translation it equals that translation.
    EXPECT_EQ(tag->m_userdata_xform, ON_Xform::TranslationTransformation(1, 0, 0));

    // Deleting an attached item must unlink it from p, or p's destructor would delete it a second
    // time.
    delete tag;  // detaches itself
    EXPECT_EQ(p.FirstUserData(), nullptr);

    auto* uncopied = new TestTag;
    // Zero means the item stays behind when its owner is copied.
    uncopied->m_userdata_copycount = 0;
    ASSERT_TRUE(p.AttachUserData(uncopied));
    TestPoint copy2(p);
    EXPECT_EQ(copy2.FirstUserData(), nullptr);
}

TEST(Geometry, BoundingBoxAndTransforms)
{
    TestPoint p;
    p.point = ON_3dPoint(1, 2, 3);
    const ON_BoundingBox box = p.BoundingBox();
    EXPECT_TRUE(box.IsPoint());
    EXPECT_EQ(box.m_min, p.point);
    ON_BoundingBox grown(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0));
    ASSERT_TRUE(p.GetBoundingBox(grown, true));
    EXPECT_EQ(grown.m_max, ON_3dPoint(1, 2, 3));
    EXPECT_TRUE(p.Scale(2.0));
    EXPECT_EQ(p.point, ON_3dPoint(2, 4, 6));
    // A quarter turn about z maps (x, y) to (-y, x), so (2,4,6) becomes (-4,2,6). Swapping
    // coordinates 0 and 2 then gives (6,2,-4).
    EXPECT_TRUE(p.Rotate(ON_HALFPI, ON_zaxis, ON_origin));
    EXPECT_EQ(p.point, ON_3dPoint(-4, 2, 6));
    EXPECT_TRUE(p.SwapCoordinates(0, 2));
    EXPECT_EQ(p.point, ON_3dPoint(6, 2, -4));
    EXPECT_EQ(p.Dimension(), 3);
    EXPECT_EQ(p.ObjectType(), ON::unknown_object_type);
}

TEST(ON, BeginAndEndNest)
{
    // Other code may already have called Begin, so the checks are relative to this starting count.
    const int before = ON::BeginCount();
    ON::Begin();
    ON::Begin();  // a library's own pair inside the caller's
    ON::End();
    EXPECT_EQ(ON::BeginCount(), before + 1);
    ON::End();
    EXPECT_EQ(ON::BeginCount(), before);
    // Only with a starting count of zero is this End truly unmatched; otherwise it would cancel
    // someone else's Begin.
    if (before == 0) {
        ON::End();  // unmatched: harmless
        EXPECT_EQ(ON::BeginCount(), 0);
    }
}

TEST(ON, EnumConversionsAndUnits)
{
    EXPECT_EQ(ON::ObjectMode(2), ON::locked_object);
    // Integers outside an enum's range fall back to a default value instead of being cast blindly.
    EXPECT_EQ(ON::ObjectMode(9), ON::normal_object);
    EXPECT_EQ(ON::ObjectColorSource(3), ON::color_from_parent);
    EXPECT_EQ(ON::ObjectMaterialSource(2), ON::material_from_layer);  // 2 is not a material source
    EXPECT_EQ(ON::ObjectType(0x40000000), ON::extrusion_object);
    EXPECT_EQ(ON::ObjectType(-1), ON::any_object);
    // Object types are single bits, and 3 has two bits set, so it names no type, while -1 has
    // every bit set and means any object.
    EXPECT_EQ(ON::ObjectType(3), ON::unknown_object_type);
    EXPECT_EQ(ON::ObjectDecoration(0x18), ON::both_arrowhead);
    EXPECT_EQ(ON::MetersPerUnit(ON::LengthUnitSystem::Millimeters), 0.001);
    EXPECT_EQ(ON::MetersPerUnit(ON::LengthUnitSystem::Inches), 0.0254);
    EXPECT_EQ(ON::MetersPerUnit(ON::LengthUnitSystem::Feet), 0.3048);
    // 0.0254 m over 0.001 m gives 25.4; the quotient may be off in the last bits, so this check
    // allows a few units of rounding.
    EXPECT_DOUBLE_EQ(ON::UnitScale(ON::LengthUnitSystem::Inches, ON::LengthUnitSystem::Millimeters), 25.4);
    EXPECT_EQ(ON::UnitScale(ON::LengthUnitSystem::None, ON::LengthUnitSystem::Meters), 1.0);
    EXPECT_EQ(ON::LengthUnitSystemFromUnsigned(8), ON::LengthUnitSystem::Inches);
    EXPECT_EQ(ON::LengthUnitSystemFromUnsigned(99), ON::LengthUnitSystem::Unset);
}
}  // namespace
