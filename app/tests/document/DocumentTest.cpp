// The document's lookup tables and the placement records it rebuilds from its model before a save.
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>
#include <kymodel/KymPolyline.h>

#include <stdexcept>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"
#include "merovant/PlaceData.h"

using boost::intrusive_ptr;

// The two setters each fill a forward table and the matching reverse one, and ResetLookups empties
// all four.
TEST(TarvikDocument, LookupTablesKeepTheirReverseEntries)
{
    CTarvikDoc doc;
    auto model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymInstance> a = model->Create<BOMInstance>(), b = model->Create<BOMInstance>(),
                                   c = model->Create<BOMInstance>();
    // Listing a and b under parts1 must also create the reverse entries a to parts1 and b to
    // parts1. The reverse tables are keyed by raw pointer, so the instances held here have to
    // outlive the lookups.
    doc.SetInstancesByPartsEntry({{L"parts1", {a, b}}, {L"parts2", {c}}});
    doc.SetInstancesById({{L"i1", a}, {L"i2", b}, {L"i3", c}});
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(a.get()), L"parts1");
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(b.get()), L"parts1");
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(c.get()), L"parts2");
    EXPECT_EQ(doc.GetIdOfInstance().at(b.get()), L"i2");
    // A later table overwrites the reverse entry of an instance it lists again.
    doc.SetInstancesByPartsEntry({{L"parts3", {a}}});
    // The forward table is replaced, not merged: parts1 and parts2 are gone and parts3 is its
    // single entry.
    EXPECT_EQ(doc.GetInstancesByPartsEntry().size(), 1u);
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(a.get()), L"parts3");
    doc.SetPartsListPath(L"/data/PartsList.csv");
    doc.SetPlaceInfoPath(L"/data/PlaceInfo.csv");
    doc.ResetLookups();
    EXPECT_TRUE(doc.GetInstancesByPartsEntry().empty());
    EXPECT_TRUE(doc.GetInstancesById().empty());
    EXPECT_TRUE(doc.GetPartsEntryOfInstance().empty());
    EXPECT_TRUE(doc.GetIdOfInstance().empty());
    // The paths stay.
    EXPECT_EQ(doc.GetPartsListPath(), L"/data/PartsList.csv");
    EXPECT_EQ(doc.GetPlaceInfoPath(), L"/data/PlaceInfo.csv");
}

namespace {

// A document of two placed parts with move lines, a balloon and a work plane between them, and a stale move line.
class PlaceDataRebuild : public ::testing::Test {
protected:
    // The records are initialised from the instances and those from the model, so the order of
    // these members matters.
    CTarvikDoc doc;
    intrusive_ptr<Ky::KymModel> model = Ky::KymModel::CreateModel();
    intrusive_ptr<BOMInstance> bracket = model->Create<BOMInstance>();
    intrusive_ptr<BOMInstance> bolt = model->Create<BOMInstance>();
    std::shared_ptr<C3DPlaceData_Instance> bracketRecord = Record(L"parts1", L"inst1", bracket);
    std::shared_ptr<C3DPlaceData_Instance> boltRecord = Record(L"parts2", L"inst2", bolt);

    static std::shared_ptr<C3DPlaceData_Instance> Record(const wchar_t* parts, const wchar_t* id,
                                                         intrusive_ptr<Ky::KymInstance> instance)
    {
        auto record = std::make_shared<C3DPlaceData_Instance>();
        record->m_partsId = parts;
        record->m_instanceId = id;
        record->m_pInstance = std::move(instance);
        return record;
    }
    intrusive_ptr<Ky::KymPolyline> Line(const wchar_t* name, ON_3dPoint a, ON_3dPoint b, bool visible)
    {
        auto line = model->Create<Ky::KymPolyline>();
        line->SetName(name);
        line->SetPoints({a, b});
        line->SetVisible(visible);
        return line;
    }
    void SetUp() override
    {
        // Bracket's transform differs from the one in its record, so an update shows. Bolt has
        // none, which covers the case where the record keeps its loaded value.
        bracket->SetTransform(ON_Xform::TranslationTransformation(10, 20, 30));
        bracketRecord->m_xform = ON_Xform::TranslationTransformation(1, 2, 3);
        boltRecord->m_xform = ON_Xform::TranslationTransformation(4, 5, 6);
        auto& moves = bracket->GetModifiableMoveLines();
        // Three lines of which two are applied: move_3 must be left out of the records. The hidden
        // move_2 shows whether visibility is carried over.
        moves.push_back(Line(L"move_1", ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0), true));
        moves.push_back(Line(L"move_2", ON_3dPoint(10, 0, 0), ON_3dPoint(10, 20, 0), false));
        moves.push_back(Line(L"move_3", ON_3dPoint(10, 20, 0), ON_3dPoint(10, 20, 30), true));
        bracket->SetAppliedMoveCount(2);
        bolt->GetModifiableMoveLines().push_back(Line(L"move_4", ON_3dPoint(1, 1, 1), ON_3dPoint(2, 2, 2), true));
        bolt->SetAppliedMoveCount(1);
        auto balloon = std::make_shared<C3DPlaceData_Balloon>();
        balloon->m_id = L"balloon_1";
        auto stale = std::make_shared<C3DPlaceData_MoveLine>();
        stale->m_name = L"stale";
        // The stale move line sits between records that must survive, so the rebuild has to take
        // it out of the middle without disturbing the order of the rest.
        doc.SetPlaceData({bracketRecord, stale, balloon, std::make_shared<C3DPlaceData_WorkPlane>(), boltRecord});
    }
    // A snapshot of the records as text. Comparing the list's pointers instead would miss a change
    // made inside a record.
    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        for (const auto& record : doc.GetPlaceData()) lines.push_back(record->ToText());
        return lines;
    }
};

}  // namespace

TEST_F(PlaceDataRebuild, OtherRecordsInOrderThenTheAppliedMoveLinesOfEachInstance)
{
    doc.UpdatePlaceDataFromModel();
    const auto& records = doc.GetPlaceData();
    // Five records less the stale line leave four; two applied moves of bracket and one of bolt
    // make seven.
    ASSERT_EQ(records.size(), 7u);
    const int types[] = {1, 3, 2, 1, 6, 6, 6};
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->GetType(), types[i]) << i;
    // The instance's current transform; without one the loaded transform stays.
    EXPECT_TRUE(bracketRecord->m_xform == ON_Xform::TranslationTransformation(10, 20, 30));
    EXPECT_TRUE(boltRecord->m_xform == ON_Xform::TranslationTransformation(4, 5, 6));
    // Only the applied moves, in move order, owned by their instance records.
    const auto* first = static_cast<const C3DPlaceData_MoveLine*>(records[4].get());
    const auto* second = static_cast<const C3DPlaceData_MoveLine*>(records[5].get());
    const auto* third = static_cast<const C3DPlaceData_MoveLine*>(records[6].get());
    EXPECT_EQ(first->m_name, L"move_1");
    EXPECT_EQ(first->m_instanceId, L"inst1");
    EXPECT_TRUE(first->m_bVisible);
    EXPECT_EQ(first->m_end[0], 10.0);
    EXPECT_EQ(second->m_name, L"move_2");
    EXPECT_FALSE(second->m_bVisible);
    // move_2 runs from (10, 0, 0) to (10, 20, 0), so a start x of 10 and an end y of 20 show that
    // its ends are not swapped.
    EXPECT_EQ(second->m_start[0], 10.0);
    EXPECT_EQ(second->m_end[1], 20.0);
    EXPECT_EQ(third->m_name, L"move_4");
    EXPECT_EQ(third->m_instanceId, L"inst2");

    // Saving twice without changes gives the same lines.
    const auto once = Lines();
    // The second call has to drop the three move line records made by the first before it adds new
    // ones, or the list would grow from seven to ten.
    doc.UpdatePlaceDataFromModel();
    EXPECT_EQ(Lines(), once);

    // Stepped back: the un-applied line is dropped.
    bracket->SetAppliedMoveCount(1);
    doc.UpdatePlaceDataFromModel();
    // Four other records, one applied move of bracket and one of bolt.
    EXPECT_EQ(doc.GetPlaceData().size(), 6u);
}

TEST_F(PlaceDataRebuild, MoreAppliedMovesThanLinesIsAnError)
{
    // Bolt has one line, so a count of 2 points past the end. Its record is the last in the list,
    // so a rebuild that wrote into the document as it went would leave a half-changed list behind
    // the exception.
    bolt->SetAppliedMoveCount(2);
    const auto before = Lines();
    EXPECT_THROW(doc.UpdatePlaceDataFromModel(), std::out_of_range);
    // The document keeps its records.
    EXPECT_EQ(Lines(), before);
}
