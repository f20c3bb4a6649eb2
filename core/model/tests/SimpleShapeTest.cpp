// Shapes that hold their geometry as plain values: polylines, annotations, point sets, point-set
// grids and line sets.
#include <kymodel/KymAnnotation.h>
#include <kymodel/KymLineSet.h>
#include <kymodel/KymPointSetGrid.h>
#include <kymodel/KymPolyline.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ModelFixture.h"
#include "kytest/TempDir.h"

using namespace Ky;
using namespace KyModelTest;

namespace {

// Duplicate returns a pointer to a base class. The static cast relies on the copy having the same
// class as its source and does not check it.
template <class T>
intrusive_ptr<T> Copy(const T& source, intrusive_ptr<KymModel> model)
{
    return boost::static_pointer_cast<T>(source.Duplicate(std::move(model)));
}

// For points worked out with sine and cosine, where a coordinate that should be 0 may come out a
// few units in the last place away.
void ExpectNear(const ON_3dPoint& a, const ON_3dPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

// Stores objects into a file of the temporary folder and reads them back.
class StoredShapes : public KyTest::TempDirTest {
protected:
    // Each call uses the same file name and overwrites the file. The object is written and the
    // file closed before reading starts. The result also holds the model that was read, so the
    // loaded object stays usable while the result lives.
    template <class T>
    LoadedObject<T> RoundTrip(const T& object)
    {
        const std::wstring path = (m_tmp / "shape.bin").wstring();
        StoreObject(path, object);
        return LoadObject<T>(path);
    }
};

}  // namespace

// Without points there is no box: the call returns false and leaves the caller's box as it was.
// One point is enough for a valid box of zero size.
TEST(Polyline, BoxesPointsAndCopies)
{
    auto model = KymModel::CreateModel();
    auto line = model->Create<KymPolyline>();
    EXPECT_EQ(line->GetLineWidth(), 1.0f);
    ON_BoundingBox box(ON_3dPoint(5, 5, 5), ON_3dPoint(6, 6, 6));
    EXPECT_FALSE(line->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(5, 5, 5));
    line->SetPoints({ON_3dPoint(1, 2, 3)});
    ASSERT_TRUE(line->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(1, 2, 3));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 2, 3));
    line->SetPoints({ON_3dPoint(1, 2, 3), ON_3dPoint(-1, 5, 0)});
    const auto count = line->GetChangedCount();
    // The line is handed its own list, which must survive the assignment. The value is the same,
    // yet it still counts as a change.
    line->SetPoints(line->GetPoints());
    EXPECT_EQ(line->GetChangedCount(), count + 1);
    EXPECT_EQ(line->GetPoints().size(), 2u);
    std::vector<ON_3fPoint> points;
    line->CollectBoundingPoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], ON_3fPoint(-1, 5, 0));
    line->SetLineWidth(2.5f);
    auto copy = Copy(*line, model);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetPoints(), line->GetPoints());
    EXPECT_EQ(copy->GetLineWidth(), 2.5f);
    // The set remembers what one pass has already moved. The second call with the same set does
    // nothing, so x goes from 1 to 2 and not to 3. A new pass needs a new set.
    std::set<void*> done;
    line->Transform(Translation(1, 0, 0), done);
    line->Transform(Translation(1, 0, 0), done);
    EXPECT_EQ(line->GetPoints()[0], ON_3dPoint(2, 2, 3));
    EXPECT_EQ(line->GetShapeName(), L"Polyline");
}

// Values such as 0.1 have no exact binary form, so the exact comparison shows that coordinates and
// width are stored without rounding or conversion through text.
TEST_F(StoredShapes, PolylineKeepsOrderAndWidth)
{
    auto model = KymModel::CreateModel();
    auto line = model->Create<KymPolyline>();
    line->SetPoints({ON_3dPoint(3, 2, 1), ON_3dPoint(0.1, 0.2, 0.3), ON_3dPoint(-7, 8, 9)});
    line->SetLineWidth(0.1f);
    auto loaded = RoundTrip(*line);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPoints(), line->GetPoints());
    EXPECT_EQ(loaded->GetLineWidth(), 0.1f);
}

// Heads are spread evenly on an ellipse around the text position, at center + b * cos + a * sin.
// With four heads the angles are 0, 90, 180 and 270 degrees, which gives c + b, c + a, c - b and c
// - a.
TEST(Annotation, DefaultArrowHeadsAroundTheText)
{
    auto model = KymModel::CreateModel();
    auto note = model->Create<KymAnnotation>();
    EXPECT_EQ(note->GetFontHeight(), 16);
    EXPECT_EQ(note->GetTextPosition(), ON_3dPoint(0, 0, 0));
    note->SetTextPosition(ON_3dPoint(10, 0, 0));
    ON_BoundingBox box;
    // Without arrow heads the box is the text position alone, a single point. Neither the text nor
    // its font height makes it larger.
    ASSERT_TRUE(note->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(10, 0, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(10, 0, 0));

    const ON_3dVector a(1, 0, 0), b(0, 2, 0);
    note->CreateDefaultArrowHeads(4, a, b);
    ASSERT_EQ(note->GetArrowHeads().size(), 4u);
    const ON_3dPoint c = note->GetTextPosition();
    ExpectNear(note->GetArrowHeads()[0], c + b);
    ExpectNear(note->GetArrowHeads()[1], c + a);
    ExpectNear(note->GetArrowHeads()[2], c - b);
    ExpectNear(note->GetArrowHeads()[3], c - a);
    ASSERT_TRUE(note->CalcBoundingBox(box));
    // The text at (10, 0, 0) with heads 1 away along x and 2 away along y gives 9 to 11 and -2 to
    // 2.
    ExpectNear(box.m_min, ON_3dPoint(9, -2, 0));
    ExpectNear(box.m_max, ON_3dPoint(11, 2, 0));

    // Kept heads stay; the added ones start at angle zero again.
    note->SetArrowHeads({ON_3dPoint(0, 0, 7)});
    // The count given is the total wanted, not the number to add. One head is there, so three are
    // made, and the angle step is still a quarter turn because it comes from the total.
    note->CreateDefaultArrowHeads(4, a, b);
    ASSERT_EQ(note->GetArrowHeads().size(), 4u);
    EXPECT_EQ(note->GetArrowHeads()[0], ON_3dPoint(0, 0, 7));
    ExpectNear(note->GetArrowHeads()[1], c + b);
    ExpectNear(note->GetArrowHeads()[2], c + a);
    ExpectNear(note->GetArrowHeads()[3], c - b);

    note->SetArrowHeads(std::vector<ON_3dPoint>(5, ON_3dPoint(1, 1, 1)));
    // With more heads than asked for the list is cut to the given length, so 5 become 2. Zero
    // empties it.
    note->CreateDefaultArrowHeads(2, a, b);
    EXPECT_EQ(note->GetArrowHeads().size(), 2u);
    note->CreateDefaultArrowHeads(0, a, b);
    EXPECT_TRUE(note->GetArrowHeads().empty());
}

// Text position and heads move together, once per set of visited objects. The second call still
// returns true, so true does not mean that something moved. A negative font height is a valid
// value and is neither clamped nor scaled.
TEST(Annotation, TransformMovesPointsOnceAndKeepsTheText)
{
    auto model = KymModel::CreateModel();
    auto note = model->Create<KymAnnotation>();
    note->SetText(L"M6 × 20");
    note->SetFontHeight(-3);
    note->SetArrowHeads({ON_3dPoint(1, 0, 0)});
    std::set<void*> done;
    EXPECT_TRUE(note->Transform(Translation(0, 1, 0), done));
    EXPECT_TRUE(note->Transform(Translation(0, 1, 0), done));
    EXPECT_EQ(note->GetTextPosition(), ON_3dPoint(0, 1, 0));
    EXPECT_EQ(note->GetArrowHeads()[0], ON_3dPoint(1, 1, 0));
    EXPECT_EQ(note->GetText(), L"M6 × 20");
    EXPECT_EQ(note->GetFontHeight(), -3);
}

// Duplicating a body also duplicates its shapes. The copy holds a different note object with equal
// text, position, heads and font height, not a second pointer to the first note.
TEST(Annotation, ABodyWithANoteCanBeDuplicated)
{
    auto model = KymModel::CreateModel();
    auto body = model->Create<KymBody>();
    auto note = model->Create<KymAnnotation>();
    note->SetText(L"note");
    note->SetTextPosition(ON_3dPoint(1, 2, 3));
    note->SetArrowHeads({ON_3dPoint(4, 5, 6)});
    note->SetFontHeight(12);
    body->AddShape(note);
    auto copy = Copy(*body, model);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetShapes().size(), 1u);
    auto noteCopy = boost::dynamic_pointer_cast<KymAnnotation>(copy->GetShapes().front());
    ASSERT_TRUE(noteCopy);
    EXPECT_NE(noteCopy, note);
    EXPECT_EQ(noteCopy->GetText(), L"note");
    EXPECT_EQ(noteCopy->GetTextPosition(), ON_3dPoint(1, 2, 3));
    EXPECT_EQ(noteCopy->GetArrowHeads(), note->GetArrowHeads());
    EXPECT_EQ(noteCopy->GetFontHeight(), 12);
}

// The text mixes Japanese and Latin letters, so it would come back damaged if it were narrowed on
// the way to the file. The negative font height checks that the sign is kept.
TEST_F(StoredShapes, AnnotationComesBackWhole)
{
    auto model = KymModel::CreateModel();
    auto note = model->Create<KymAnnotation>();
    note->SetText(L"注釈 text");
    note->SetTextPosition(ON_3dPoint(1.5, -2, 3));
    note->SetArrowHeads({ON_3dPoint(4, 5, 6), ON_3dPoint(7, 8, 9)});
    note->SetFontHeight(-20);
    auto loaded = RoundTrip(*note);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetText(), note->GetText());
    EXPECT_EQ(loaded->GetTextPosition(), note->GetTextPosition());
    EXPECT_EQ(loaded->GetArrowHeads(), note->GetArrowHeads());
    EXPECT_EQ(loaded->GetFontHeight(), -20);
}

TEST(PointSet, EmptySetsHaveNoBox)
{
    auto model = KymModel::CreateModel();
    auto points = model->Create<KymPointSet>();
    auto lines = model->Create<KymLineSet>();
    ON_BoundingBox box;
    EXPECT_FALSE(points->CalcBoundingBox(box));
    EXPECT_FALSE(lines->CalcBoundingBox(box));
    std::vector<ON_3fPoint> collected;
    points->CollectBoundingPoints(collected);
    lines->CollectBoundingPoints(collected);
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(points->GetShapeName(), L"PointSet");
    EXPECT_EQ(lines->GetShapeName(), L"LineSet");
}

// Points and normals must lose the same entries, and the return value is the number of points
// left, not the number deleted.
TEST(PointSet, DeletePointsWalksTheIndicesInStep)
{
    struct Case {
        std::vector<size_t> indices;
        std::vector<float> left;
    };
    // The points are walked once with one cursor in the index list, which moves on when its index
    // is met. So indices should be ascending and without repeats. With {3, 1} point 3 goes, then
    // the cursor waits for 1, which has already passed, and point 1 stays. With {2, 2} the second
    // 2 is never met. An index past the end, like 9, has no effect.
    const Case cases[] = {
        {{1, 3}, {0, 2, 4}},   {{3, 1}, {0, 1, 2, 4}}, {{2, 2}, {0, 1, 3, 4}},
        {{}, {0, 1, 2, 3, 4}}, {{0, 1, 2, 3, 4}, {}},  {{4, 9}, {0, 1, 2, 3}},
    };
    auto model = KymModel::CreateModel();
    for (const Case& c : cases) {
        auto set = model->Create<KymPointSet>();
        std::vector<ON_3fPoint> points;
        std::vector<ON_3fVector> normals;
        for (int i = 0; i < 5; ++i) {
            // The point's x and the normal's y both carry the index, so the checks below can tell
            // which entries are left and whether the two lists still match.
            points.emplace_back(float(i), 0.0f, 0.0f);
            normals.emplace_back(0.0f, float(i), 0.0f);
        }
        set->SetPoints(points);
        set->SetNormals(normals);
        EXPECT_EQ(set->DeletePoints(c.indices), c.left.size());
        ASSERT_EQ(set->GetNormals().size(), c.left.size());
        for (size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(set->GetPoints()[i].x, c.left[i]);
            EXPECT_EQ(set->GetNormals()[i].y, c.left[i]);
        }
    }
}

// Both lists have one entry for two points, yet they are treated differently when points are
// deleted: the color list is emptied, while the single segment label is kept as it is.
TEST(PointSet, ASingleLabelSurvivesDeletion)
{
    auto model = KymModel::CreateModel();
    auto set = model->Create<KymPointSet>();
    set->SetPoints({ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0)});
    set->SetColors({ON_Color(1, 2, 3)});
    set->SetSegments({7});
    EXPECT_EQ(set->DeletePoints({0}), 1u);
    EXPECT_TRUE(set->GetColors().empty());
    EXPECT_EQ(set->GetSegments(), std::vector<unsigned short>{7});
}

TEST(PointSet, TransformMovesPointsAndNormalsOncePerPass)
{
    auto model = KymModel::CreateModel();
    auto set = model->Create<KymPointSet>();
    set->SetPoints({ON_3fPoint(1, 0, 0)});
    set->SetNormals({ON_3fVector(1, 0, 0)});
    KymBody* body = model->GetWorkBody();
    body->AddShape(set);
    // The shape reached twice in one pass moves once.
    std::set<void*> done;
    // In the product below the right-hand factor acts first. The point goes from (1, 0, 0) to (2,
    // 0, 0) and is then turned to (0, 2, 0). The normal is a direction, so it ignores the shift
    // and turns to (0, 1, 0).
    ON_Xform turn = ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector(0, 0, 1), ON_3dPoint(0, 0, 0));
    EXPECT_TRUE(set->Transform(turn * Translation(1, 0, 0), done));
    EXPECT_TRUE(set->Transform(turn * Translation(1, 0, 0), done));
    EXPECT_NEAR(set->GetPoints()[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(set->GetPoints()[0].y, 2.0f, 1e-6f);
    EXPECT_NEAR(set->GetNormals()[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(set->GetNormals()[0].x, 0.0f, 1e-6f);
    ON_BoundingBox box;
    ASSERT_TRUE(body->GetBoundingBox(box, false, false));
    EXPECT_NEAR(box.m_min.y, 2.0, 1e-6);
}

// The axes have to be set before any grid function is used; until then each of them throws.
// FitGrid checks the axes before it moves a point or counts a change, so a failed call leaves the
// grid as it was.
TEST(PointSetGrid, NewGridHasNoValidAxes)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetPoints({ON_3fPoint(1, 1, 1)});
    const auto count = grid->GetChangedCount();
    EXPECT_THROW(grid->GetGridCoords(), std::runtime_error);
    EXPECT_THROW(grid->GetGrids(), std::runtime_error);
    EXPECT_THROW(grid->AdjustGridOriginFromPoints(), std::runtime_error);
    try {
        grid->FitGrid();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid grid axis");
    }
    EXPECT_EQ(grid->GetChangedCount(), count);
    EXPECT_EQ(grid->GetPoints()[0], ON_3fPoint(1, 1, 1));
}

TEST(PointSetGrid, UnitGridSnapsAndBoundsByCells)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)});
    grid->SetPoints({ON_3fPoint(1.4f, 2.6f, -0.2f)});
    // Grid coordinates are rounded to the nearest node: 1.4 to 1, 2.6 to 3 and -0.2 to 0.
    EXPECT_EQ(grid->GetGrids(), (std::vector<std::array<int, 3>>{{1, 3, 0}}));
    ON_BoundingBox box;
    // The box reaches half a cell to each side of the point itself, not of its node: x is 1.4 -
    // 0.5 = 0.9 to 1.4 + 0.5 = 1.9. It is therefore larger than the box of the bare points.
    ASSERT_TRUE(grid->CalcBoundingBox(box));
    EXPECT_NEAR(box.m_min.x, 0.9, 1e-6);
    EXPECT_NEAR(box.m_max.x, 1.9, 1e-6);
    EXPECT_NEAR(box.m_min.y, 2.1, 1e-6);
    EXPECT_NEAR(box.m_max.y, 3.1, 1e-6);
    EXPECT_NEAR(box.m_min.z, -0.7, 1e-6);
    EXPECT_NEAR(box.m_max.z, 0.3, 1e-6);
    // This is the step that overwrites the points with their nodes. GetGrids above reports the
    // nodes without moving anything.
    grid->FitGrid();
    EXPECT_EQ(grid->GetPoints()[0], ON_3fPoint(1, 3, 0));
    EXPECT_EQ(grid->GetShapeName(), L"PointSetGrid");
}

// The axes are not at right angles, so coordinates have to be solved from all three axes together.
// The point is (10.4, 18, 31.5). Projecting it on axis 0 alone would give 0.4 / 2 = 0.2, where the
// right coordinate is 1.2.
TEST(PointSetGrid, SkewGridCoordinatesFollowTheAxesAndOrigin)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    const ON_3dVector a0(2, 0, 0), a1(1, 1, 0), a2(0, 0, 0.5);
    const ON_3dPoint origin(10, 20, 30);
    grid->SetGridAxis({a0, a1, a2});
    grid->SetGridOrigin(origin);
    // The node (1, -2, 3), moved by a fifth of a cell along axis 0.
    const ON_3dPoint p = origin + 1.2 * a0 - 2.0 * a1 + 3.0 * a2;
    grid->SetPoints({ON_3fPoint(p)});
    const auto coords = grid->GetGridCoords();
    ASSERT_EQ(coords.size(), 1u);
    // Points are stored as floats with values in the tens, which is why the tolerance is this
    // wide.
    EXPECT_NEAR(coords[0].x, 1.2f, 1e-4f);
    EXPECT_NEAR(coords[0].y, -2.0f, 1e-4f);
    EXPECT_NEAR(coords[0].z, 3.0f, 1e-4f);
    EXPECT_EQ(grid->GetGrids(), (std::vector<std::array<int, 3>>{{1, -2, 3}}));
    grid->FitGrid();
    // Rounding 1.2 to 1 takes 0.4 off x, so the fitted point is (10, 18, 31.5).
    const ON_3dPoint node = origin + a0 - 2.0 * a1 + 3.0 * a2;
    EXPECT_NEAR(grid->GetPoints()[0].x, node.x, 1e-4);
    EXPECT_NEAR(grid->GetPoints()[0].y, node.y, 1e-4);
    EXPECT_NEAR(grid->GetPoints()[0].z, node.z, 1e-4);
}

TEST(PointSetGrid, OriginFromTheMeanOffset)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(2, 0, 0), ON_3dVector(0, 2, 0), ON_3dVector(0, 0, 2)});
    // Grid coordinates 0.25 and 2.25 along x: both a quarter cell past their node.
    grid->SetPoints({ON_3fPoint(0.5f, 0, 0), ON_3fPoint(4.5f, 0, 0)});
    grid->AdjustGridOriginFromPoints();
    EXPECT_NEAR(grid->GetGridOrigin().x, -0.5, 1e-6);
    EXPECT_NEAR(grid->GetGridOrigin().y, 0.0, 1e-6);
    auto empty = model->Create<KymPointSetGrid>();
    empty->SetGridAxis(grid->GetGridAxis());
    empty->SetGridOrigin(ON_3dPoint(1, 2, 3));
    // A grid without points has no mean offset. Its origin must stay as set, and no division by a
    // count of zero may reach it.
    empty->AdjustGridOriginFromPoints();
    EXPECT_EQ(empty->GetGridOrigin(), ON_3dPoint(1, 2, 3));
}

// The origin is written with the shape: the mean is the same bits at every thread count. Offsets of a few
// hundredths and of millionths of a cell together need more bits than a double holds, so the order of the sum shows.
TEST(PointSetGrid, OriginFromTheMeanOffsetIsTheSameAtEveryThreadCount)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(0.3, 0, 0), ON_3dVector(0, 0.7, 0), ON_3dVector(0, 0, 1.1)});
    std::vector<ON_3fPoint> points;
    for (int i = 0; i < 20000; ++i) {
        // Even entries keep their full size and odd ones are shrunk to about a millionth, so large
        // and very small offsets alternate in the sum.
        const double tiny = i % 2 ? 1e-6 * std::sin(i * 0.7) : 1.0;
        points.emplace_back(static_cast<float>(std::sin(i * 0.37) * 50.0 * tiny),
                            static_cast<float>(std::cos(i * 0.11) * 30.0 * tiny),
                            static_cast<float>(std::sin(i * 1.3) * 7.0 * tiny));
    }
    grid->SetPoints(points);
    std::vector<ON_3dPoint> origins;
    // The thread count set with omp_set_num_threads stays in force after this test, so the old one
    // is kept here and put back after the loop.
    const int before = omp_get_max_threads();
    for (int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        // Offsets are measured from the current origin, so every run has to begin at the same one.
        // Without the reset the second run would start from the first run's result.
        grid->SetGridOrigin(ON_3dPoint(0, 0, 0));
        grid->AdjustGridOriginFromPoints();
        origins.push_back(grid->GetGridOrigin());
    }
    omp_set_num_threads(before);
    for (const ON_3dPoint& origin : origins) {
        // Compares bits instead of values, which would also tell 0.0 from -0.0. The first origin,
        // made with one thread, is the reference.
        EXPECT_EQ(std::memcmp(&origin, &origins[0], sizeof origin), 0)
            << origin.x << " " << origin.y << " " << origin.z << " against " << origins[0].x;
    }
}

// The scale acts first, then the shift. Axes are directions and take the scale alone, while the
// origin and the points take both. A second move in the same pass would give an axis of 4 and an
// origin at x = 3.
TEST(PointSetGrid, TransformMovesAxesAndOriginOnceAndCopiesKeepThem)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)});
    grid->SetPoints({ON_3fPoint(0, 0, 0)});
    grid->SetColors({ON_Color(9, 8, 7)});
    std::set<void*> done;
    const ON_Xform scale = ON_Xform::ScaleTransformation(ON_3dPoint(0, 0, 0), 2.0);
    EXPECT_TRUE(grid->Transform(Translation(1, 0, 0) * scale, done));
    EXPECT_TRUE(grid->Transform(Translation(1, 0, 0) * scale, done));
    EXPECT_EQ(grid->GetGridAxis()[0], ON_3dVector(2, 0, 0));
    EXPECT_EQ(grid->GetGridOrigin(), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(grid->GetPoints()[0], ON_3fPoint(1, 0, 0));
    // The copy carries the grid origin, which the archive does not, so a duplicate and a reloaded
    // grid can differ.
    auto copy = Copy(*grid, model);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetGridAxis(), grid->GetGridAxis());
    EXPECT_EQ(copy->GetGridOrigin(), ON_3dPoint(1, 0, 0));
    EXPECT_EQ(copy->GetPoints(), grid->GetPoints());
    EXPECT_EQ(copy->GetColors(), grid->GetColors());
}

// After loading, the origin is (0, 0, 0) and not (4, 5, 6), so a caller that needs it must set it
// again. The rest comes back exactly, including colors with a fourth channel and the largest
// 16-bit segment label, 65535.
TEST_F(StoredShapes, GridKeepsAxesAndPointDataButNotItsOrigin)
{
    auto model = KymModel::CreateModel();
    auto grid = model->Create<KymPointSetGrid>();
    grid->SetGridAxis({ON_3dVector(0.5, 0, 0), ON_3dVector(0, 0.25, 0), ON_3dVector(0.1, 0, 3)});
    grid->SetGridOrigin(ON_3dPoint(4, 5, 6));
    grid->SetPoints({ON_3fPoint(1, 2, 3), ON_3fPoint(0.1f, 0.2f, 0.3f)});
    grid->SetNormals({ON_3fVector(0, 0, 1), ON_3fVector(1, 0, 0)});
    grid->SetColors({ON_Color(1, 2, 3, 4), ON_Color(5, 6, 7, 8)});
    grid->SetSegments({1, 65535});
    auto loaded = RoundTrip(*grid);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetGridAxis(), grid->GetGridAxis());
    EXPECT_EQ(loaded->GetGridOrigin(), ON_3dPoint(0, 0, 0));
    EXPECT_EQ(loaded->GetPoints(), grid->GetPoints());
    EXPECT_EQ(loaded->GetNormals(), grid->GetNormals());
    EXPECT_EQ(loaded->GetColors(), grid->GetColors());
    EXPECT_EQ(loaded->GetSegments(), grid->GetSegments());
}

TEST_F(StoredShapes, LineSetKeepsLinesAndWidthButNotColors)
{
    auto model = KymModel::CreateModel();
    auto lines = model->Create<KymLineSet>();
    lines->SetLines(
        {ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)), ON_Line(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 9))});
    // Colors come as one pair for each line, in the order of the lines.
    lines->SetColors({{ON_Color(255, 0, 0), ON_Color(0, 255, 0)}, {ON_Color(0, 0, 255), ON_Color(1, 1, 1)}});
    lines->SetLineWidth(3.0f);
    ON_BoundingBox box;
    // Both ends of each line count for the box, and both are collected, so two lines give four
    // points.
    ASSERT_TRUE(lines->CalcBoundingBox(box));
    EXPECT_EQ(box.m_min, ON_3dPoint(-1, 0, 0));
    EXPECT_EQ(box.m_max, ON_3dPoint(1, 2, 9));
    std::vector<ON_3fPoint> points;
    lines->CollectBoundingPoints(points);
    EXPECT_EQ(points.size(), 4u);
    auto copy = Copy(*lines, model);
    ASSERT_TRUE(copy);
    // A duplicate keeps the colors, while the loaded line set below has none. Code that saves and
    // reloads a line set has to supply them again.
    EXPECT_EQ(copy->GetColors(), lines->GetColors());
    auto loaded = RoundTrip(*lines);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetLines().size(), 2u);
    EXPECT_EQ(loaded->GetLines()[1].to, ON_3dPoint(0, 0, 9));
    EXPECT_EQ(loaded->GetLineWidth(), 3.0f);
    EXPECT_TRUE(loaded->GetColors().empty());
    std::set<void*> done;
    // The transform moves the line ends and leaves the color pairs alone, so there is still one
    // pair for each line.
    EXPECT_TRUE(lines->Transform(Translation(0, 0, 1), done));
    EXPECT_EQ(lines->GetLines()[0].from, ON_3dPoint(0, 0, 1));
    EXPECT_EQ(lines->GetColors().size(), 2u);
}
