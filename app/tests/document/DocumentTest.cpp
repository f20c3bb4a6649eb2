// The document's lookup tables.
#include <gtest/gtest.h>

#include <kymodel/KymModel.h>

#include "merovant/BOMInstance.h"
#include "merovant/CTarvikDoc.h"

using boost::intrusive_ptr;

TEST(TarvikDocument, LookupTablesKeepTheirReverseEntries)
{
    CTarvikDoc doc;
    auto model = Ky::KymModel::CreateModel();
    intrusive_ptr<Ky::KymInstance> a = model->Create<BOMInstance>(), b = model->Create<BOMInstance>(),
                                   c = model->Create<BOMInstance>();
    doc.SetInstancesByPartsEntry({{L"parts1", {a, b}}, {L"parts2", {c}}});
    doc.SetInstancesById({{L"i1", a}, {L"i2", b}, {L"i3", c}});
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(a.get()), L"parts1");
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(b.get()), L"parts1");
    EXPECT_EQ(doc.GetPartsEntryOfInstance().at(c.get()), L"parts2");
    EXPECT_EQ(doc.GetIdOfInstance().at(b.get()), L"i2");
    // A later table overwrites the reverse entry of an instance it lists again.
    doc.SetInstancesByPartsEntry({{L"parts3", {a}}});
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
