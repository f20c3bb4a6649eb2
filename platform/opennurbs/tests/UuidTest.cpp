#include <gtest/gtest.h>

#include "opennurbs.h"

namespace {
TEST(Uuid, StringsCompareAndCreate)
{
    const ON_UUID layer = ON_UuidFromString("95809813-E985-11d3-BFE5-0010830122F0");
    EXPECT_EQ(layer.Data1, 0x95809813u);
    EXPECT_EQ(layer.Data2, 0xE985);
    EXPECT_EQ(layer.Data4[7], 0xF0);
    char s[37];
    EXPECT_STREQ(ON_UuidToString(layer, s), "95809813-e985-11d3-bfe5-0010830122f0");
    EXPECT_EQ(ON_UuidFromString(L"{95809813-e985-11d3-bfe5-0010830122f0}"), layer);
    ON_wString ws;
    EXPECT_EQ(ON_UuidFromString(ON_UuidToString(layer, ws)), layer);
    for (const char* bad : {"", "95809813-E985-11d3-BFE5-0010830122F", "95809813E985-11d3-BFE5-0010830122F0x",
                            "{95809813-E985-11d3-BFE5-0010830122F0", "95809813-E985-11d3-BFE5-0010830122G0"})
        EXPECT_TRUE(ON_UuidIsNil(ON_UuidFromString(bad))) << bad;

    EXPECT_EQ(ON_UuidCompare(ON_nil_uuid, layer), -1);
    EXPECT_EQ(ON_UuidCompare(layer, layer), 0);
    ON_UUID b = layer;
    b.Data4[7] = 0x00;
    EXPECT_EQ(ON_UuidCompare(layer, b), 1);
    EXPECT_TRUE(b < layer);

    ON_UUID u1, u2;
    ASSERT_TRUE(ON_CreateUuid(u1));
    ASSERT_TRUE(ON_CreateUuid(u2));
    EXPECT_NE(u1, u2);
    EXPECT_EQ(u1.Data3 >> 12, 4);
    EXPECT_EQ(u1.Data4[0] & 0xC0, 0x80);
    const GUID& as_guid = u1;  // one type with the Win32 GUID
    EXPECT_TRUE(ON_UuidIsNotNil(as_guid));
}
}  // namespace
