// Parts-list entries and placement records: text forms, parses and the field rules under them.
#include <gtest/gtest.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "merovant/PartsAssy.h"
#include "merovant/PlaceData.h"
#include "windows.h"

namespace {

FieldList Fields(const std::wstring& line, wchar_t separator = L',')
{
    FieldList fields;
    SplitFields(line, separator, fields);
    return fields;
}

template <class Record>
bool ParseText(Record& record, const std::wstring& line)
{
    return record.Parse(Fields(line));
}

TEST(Fields, SplitKeepsEveryEmptyField)
{
    struct Case {
        std::wstring line;
        FieldList fields;
    };
    const Case cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L",", {L"", L""}},
        {L"a,,b", {L"a", L"", L"b"}},
        {L"a,b,", {L"a", L"b", L""}},
        {L",a", {L"", L"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << std::wstring(c.line).size();

    FieldList reused = {L"old", L"old", L"old", L"old"};
    SplitFields(L"x,y", L',', reused);
    EXPECT_EQ(reused, (FieldList{L"x", L"y"}));

    std::vector<std::wstring> out = {L"kept"};
    SplitString(L"a;b;", L";", out);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"kept", L"a", L"b", L""}));
    SplitString(L"", L";", out);
    EXPECT_EQ(out.size(), 4u) << "an empty text appends nothing";
    out.clear();
    SplitString(L"1\t2\n3", L"\t\n", out);
    EXPECT_EQ(out, (std::vector<std::wstring>{L"1", L"2", L"3"}));
}

TEST(Fields, LenientConversionsTakeTheLeadingNumber)
{
    EXPECT_EQ(WToI(L"  12abc"), 12);
    EXPECT_EQ(WToI(L"-3"), -3);
    EXPECT_EQ(WToI(L"+7"), 7);
    EXPECT_EQ(WToI(L"x1"), 0);
    EXPECT_EQ(WToI(L""), 0);
    EXPECT_EQ(WToI(L"99999999999"), INT_MAX);
    EXPECT_EQ(WToI(L"-99999999999"), INT_MIN);
    EXPECT_EQ(AToI(" 2,3"), 2);
    EXPECT_EQ(WToFClassic(L" 1.5x"), 1.5);
    EXPECT_EQ(WToFClassic(L"-2.5e2,"), -250.0);
    EXPECT_EQ(WToFClassic(L"1,5"), 1.0) << "the decimal point is '.' in every locale";
    EXPECT_EQ(WToFClassic(L"abc"), 0.0);
    EXPECT_EQ(WToFClassic(L""), 0.0);
}

TEST(Fields, StrictDoubleTakesOnlyAWholeNumber)
{
    const std::pair<const wchar_t*, double> good[] = {
        {L"1.5", 1.5}, {L"+1.5", 1.5},  {L"-2", -2.0},     {L".5", 0.5}, {L"5.", 5.0},
        {L"1e5", 1e5}, {L"1E-3", 1e-3}, {L"1e-07", 1e-07}, {L"0", 0.0},  {L"1e-320", 1e-320},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(StrictDouble(text), value) << text;
    EXPECT_TRUE(std::isinf(StrictDouble(L"inf")));
    EXPECT_TRUE(std::isinf(StrictDouble(L"-Infinity")));
    EXPECT_LT(StrictDouble(L"-INF"), 0.0);
    EXPECT_TRUE(std::isnan(StrictDouble(L"NaN")));
    const wchar_t* bad[] = {L"",     L" 1",  L"1 ",  L"1e",   L"1E",  L"1e+",  L"1+",    L"1-",    L"abc",
                            L"0x10", L"1,5", L"+-1", L"1.5a", L"--1", L"infx", L"1e400", L"\x0661"};
    for (const wchar_t* text : bad) EXPECT_THROW(StrictDouble(text), boost::bad_lexical_cast) << text;
}

TEST(Fields, NumbersKeepSixSignificantDigits)
{
    const std::pair<double, const wchar_t*> cases[] = {
        {0.5, L"0.5"},   {100, L"100"},       {1234.5678, L"1234.57"}, {1e-07, L"1e-07"}, {-0.25, L"-0.25"},
        {1e6, L"1e+06"}, {123456, L"123456"}, {0.0001, L"0.0001"},     {0, L"0"},
    };
    for (const auto& [value, text] : cases) {
        std::wstring out;
        AppendNumber(out, value);
        EXPECT_EQ(out, text);
    }
}

// The substitutes keep every separator out of a written field, in whatever code page the text goes.
TEST(Fields, SeparatorsInFieldsBecomeSubstitutes)
{
    struct Case {
        UINT codePage;
        const wchar_t* comma;
        const wchar_t* semicolon;
    };
    const Case cases[] = {{CP_UTF8, L"\xFF0C", L"\xFF1B"}, {932, L"\xFF0C", L"\xFF1B"}, {1252, L"_", L"_"}};
    for (const Case& c : cases) {
        KySetAnsiCodePage(c.codePage);
        EXPECT_EQ(FieldText(L"a,b;c\td\re\nf", false), std::wstring(L"a") + c.comma + L"b;c d e f") << c.codePage;
        EXPECT_EQ(FieldText(L"a,b;c", true), std::wstring(L"a") + c.comma + L"b" + c.semicolon + L"c") << c.codePage;
        EXPECT_EQ(FieldText(L"plain", true), L"plain");
    }
    KySetAnsiCodePage(0);
}

TEST(PartsAssyText, VersionTwoAndPositionalLines)
{
    PartsAssy assy;
    assy.m_id = L"assy1";
    assy.m_name = L"Frame";
    assy.m_childIds = {L"parts1", L"parts2"};
    assy.m_attrs = {{L"Material", L"SS400"}, {L"Note", L""}};
    EXPECT_EQ(assy.ToString({L"Material"}), L"assy1,Frame,,parts1;parts2,Material,SS400,Note,");
    EXPECT_EQ(assy.ToString({}), L"assy1,Frame,,parts1;parts2,Material,SS400,Note,");
    EXPECT_EQ(assy.ToString({L"Note", L"Missing"}), L"assy1,Frame,,parts1;parts2,Note,,Material,SS400");
    EXPECT_EQ(assy.ToPositionalString({L"Material"}), L"assy1,Frame,,parts1;parts2,SS400");

    PartsAssy part;
    part.m_id = L"p";
    part.m_attrs = {{L"Note", L"x"}};
    EXPECT_EQ(part.ToPositionalString({L"Material", L"Note"}), L"p,,,,,x");
    std::wostringstream stream;
    part.WriteLine(stream, {L"Note"});
    EXPECT_EQ(stream.str(), L"p,,,,x\n");

    PartsAssy odd;
    odd.m_id = L"a,b";
    odd.m_childIds = {L"c;d"};
    EXPECT_EQ(Fields(odd.ToString({})).size(), 4u);
    EXPECT_EQ(odd.ChildIdsToString().find(L';'), std::wstring::npos);
}

TEST(PartsAssyText, ParsesBothLineForms)
{
    struct Case {
        const wchar_t* line;
        bool version2;
        std::map<std::wstring, std::wstring> attrs;
    };
    const std::vector<std::wstring> titles = {L"Material", L"Note"};
    const Case cases[] = {
        {L"a,n,f,,Material,SS,Note", true, {{L"Material", L"SS"}, {L"Note", L""}}},
        {L"a,n,f,,T,v,", true, {{L"T", L"v"}, {L"", L""}}},
        {L"a,n,f,,T,1,T,2", true, {{L"T", L"2"}}},
        {L"a,n,f,,SS,x,y,z",
         false,
         {{L"Material", L"SS"}, {L"Note", L"x"}, {L"unknown_attr1", L"y"}, {L"unknown_attr2", L"z"}}},
    };
    for (const Case& c : cases) {
        PartsAssy entry;
        ASSERT_TRUE(c.version2 ? entry.ParseLine(Fields(c.line)) : entry.ParseLineV1(Fields(c.line), titles)) << c.line;
        EXPECT_EQ(entry.m_attrs, c.attrs) << c.line;
    }

    // The extras skip a name the line already holds.
    PartsAssy entry;
    ASSERT_TRUE(entry.ParseLineV1(Fields(L"a,n,f,,1,2,3"), {L"unknown_attr1"}));
    EXPECT_EQ(entry.m_attrs, (std::map<std::wstring, std::wstring>{
                                 {L"unknown_attr1", L"1"}, {L"unknown_attr2", L"2"}, {L"unknown_attr3", L"3"}}));

    PartsAssy children;
    ASSERT_TRUE(children.ParseLine(Fields(L"a,n,,p1;;p2;")));
    EXPECT_EQ(children.m_childIds, (std::vector<std::wstring>{L"p1", L"p2"}));

    PartsAssy shortLine;
    EXPECT_FALSE(shortLine.ParseLine(Fields(L"id,name,file")));
    EXPECT_EQ(shortLine.m_file, L"file") << "what was read stays";
    EXPECT_FALSE(shortLine.ParseLine(Fields(L"")));

    // The names run out once every one up to 10000 is taken.
    std::vector<std::wstring> taken;
    for (int n = 1; n <= 10000; ++n) taken.push_back(L"unknown_attr" + std::to_wstring(n));
    std::wstring line = L"a,n,f,";
    for (std::size_t i = 0; i < taken.size(); ++i) line += L",v";
    PartsAssy full;
    EXPECT_TRUE(full.ParseLineV1(Fields(line), taken));
    EXPECT_THROW(full.ParseLineV1(Fields(line + L",extra"), taken), std::runtime_error);
}

TEST(PartsAssyText, VersionRule)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"2", true},
        {L"2,3", true},
        {L"  2", true},
        {L",2", true},
        {L"", true},
        {L"\x3000"
         L"2",
         true},
        {L"\t2", true},
        {L"a1", false},
        {L"1,a,,", false},
        {L"2.0", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(IsVersionLine(text), expected) << text;
}

TEST(PlaceRecords, TextFormsOfEveryKind)
{
    C3DPlaceData_Instance instance;
    instance.m_partsId = L"parts3";
    instance.m_instanceId = L"instance4";
    instance.m_parentId = L"instance1";
    instance.m_xform.m_xform[0][3] = 10;
    EXPECT_EQ(instance.ToText(), L"1,1,parts3,instance4,instance1,1,0,0,0,1,0,0,0,1,10,0,0,1");

    C3DPlaceData_Leader leader;
    leader.m_id = L"leader_2";
    EXPECT_EQ(leader.ToText(), L"4,1,leader_2,0,0");
    leader.m_points = {{100, 200}, {150, 260}};
    EXPECT_EQ(leader.ToText(), L"4,1,leader_2,0,2,100,200,150,260");

    C3DPlaceData_Balloon balloon;
    balloon.m_id = L"balloon_1";
    balloon.m_text = L"1";
    balloon.m_list1 = {L"a"};
    balloon.m_list3 = {L"b", L"c"};
    balloon.m_x = 320;
    balloon.m_y = 180;
    EXPECT_EQ(balloon.ToText(), L"3,1,balloon_1,1,0,a,,b;c,320,180");

    C3DPlaceData_MoveLine line;
    line.m_name = L"line1";
    line.m_end[0] = 10;
    line.m_instanceId = L"instance1";
    EXPECT_EQ(line.ToText(), L"6,1,line1,0,0,0,0,10,0,0,1,instance1");

    C3DPlaceData_WorkPlane plane;
    EXPECT_EQ(plane.ToText(), L"2,1,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,1,1");
    EXPECT_EQ(Fields(plane.ToText()).size(), 22u);
}

TEST(PlaceRecords, ParseEdgeCases)
{
    struct Case {
        int type;
        const wchar_t* line;
        bool ok;
    };
    const Case cases[] = {
        {4, L"4,1,l,0,3,1,2,3,4", false},  // announces 3 points, holds 2
        {4, L"4,1,l,0,2,1,2,3,4", true},
        {4, L"4,1,l,0,0", true},
        {4, L"4,1,l,1,0", false},                 // kind other than 0
        {4, L"4,2,l,0,0", false},                 // record version
        {4, L"4,1,l,0,2147483647", false},        // a count no line can hold: refused before any room is made
        {3, L"3,1,b,1,1,a,,b;c,320,180", false},  // kind 1
        {3, L"3,1,b,1,0,a,,b;c,320", false},      // y missing
        {3, L"3,1,b,1,0,a,,b;c,320,180", true},
        {6, L"6,1,m,0,0,0,0,10,0,0,1", true},  // 11 fields: no instance id
        {6, L"6,1,m,1,0,0,0,10,0,0,1", false},
        {6, L"6,1,m,0,0,0,0,10,0,0", false},
        {2, L"2,1,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,640", false},
        {2, L"2,1,1.5x,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,640,480", true},
        {2, L"3,1,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,640,480", false},
        {1, L"9,1,p,i,,1,0,0,0,1,0,0,0,1,0,0,0,1", true},  // the type is not checked
        {1, L"1,2,p,i,,1,0,0,0,1,0,0,0,1,0,0,0,1", false},
        {1, L"1,1,p,i,,1,0,0,0,1,0,0,0,1,0,0,0", false},
    };
    for (const Case& c : cases) {
        auto record = CreatePlaceData(c.type);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Parse(Fields(c.line)), c.ok) << c.line;
    }
    EXPECT_FALSE(CreatePlaceData(5));
    EXPECT_FALSE(CreatePlaceData(0));

    C3DPlaceData_Leader negative;
    EXPECT_THROW(ParseText(negative, L"4,1,l,0,-1"), std::length_error);
    C3DPlaceData_Instance instance;
    EXPECT_THROW(ParseText(instance, L"1,1,p,i,,1.5x,0,0,0,1,0,0,0,1,0,0,0,1"), boost::bad_lexical_cast);
    C3DPlaceData_WorkPlane plane;
    ASSERT_TRUE(ParseText(plane, L"2,1,1.5x,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,640,480"));
    EXPECT_EQ(plane.m_matrix[0][0], 1.5);
    EXPECT_EQ(plane.m_nWidth, 640);

    C3DPlaceData_MoveLine line;
    ASSERT_TRUE(ParseText(line, L"6,1,m,0,1,2,3,4,5,6,0"));
    EXPECT_TRUE(line.m_instanceId.empty());
    EXPECT_FALSE(line.m_bVisible);
    EXPECT_EQ(line.m_end[2], 6.0);
    ASSERT_TRUE(ParseText(line, L"6,1,m,0,1,2,3,4,5,6,1,inst,extra"));
    EXPECT_EQ(line.m_instanceId, L"inst");
}

TEST(PlaceRecords, RoundTripsRoundToSixDigits)
{
    C3DPlaceData_Instance instance;
    instance.m_xform.m_xform[0][3] = 1234.5678;
    instance.m_xform.m_xform[1][3] = 0.0000001;
    instance.m_xform.m_xform[2][1] = -0.5;
    instance.m_bFlag = false;
    C3DPlaceData_Instance back;
    ASSERT_TRUE(ParseText(back, instance.ToText()));
    EXPECT_EQ(back.m_xform.m_xform[0][3], 1234.57);
    EXPECT_EQ(back.m_xform.m_xform[1][3], 1e-07);
    EXPECT_EQ(back.m_xform.m_xform[2][1], -0.5);
    EXPECT_EQ(back.m_xform.m_xform[3][3], 1.0);
    EXPECT_EQ(back.m_xform.m_xform[3][0], 0.0);
    EXPECT_FALSE(back.m_bFlag);
    EXPECT_EQ(back.ToText(), instance.ToText()) << "written again byte for byte";

    C3DPlaceData_Balloon balloon;
    ASSERT_TRUE(ParseText(balloon, L"3,1,b,1,0,a;;b,,x,1,2"));
    EXPECT_EQ(balloon.m_list1, (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_TRUE(balloon.m_list2.empty());
    balloon.m_list2 = {L""};
    C3DPlaceData_Balloon again;
    ASSERT_TRUE(ParseText(again, balloon.ToText()));
    EXPECT_TRUE(again.m_list2.empty()) << "one empty item is written as an empty field";

    // Identifiers holding separators read back as one field each, in a file and in received text.
    C3DPlaceData_Leader leader;
    leader.m_id = L"le,ad;er\tx";
    leader.m_points = {{-1, 2}};
    C3DPlaceData_Leader readBack;
    ASSERT_TRUE(ParseText(readBack, leader.ToText()));
    EXPECT_EQ(readBack.m_points, leader.m_points);
    std::wstring tabbed = leader.ToText();
    for (wchar_t& c : tabbed)
        if (c == L',') c = L'\t';
    ASSERT_TRUE(readBack.Parse(Fields(tabbed, L'\t')));
    EXPECT_EQ(readBack.m_id, FieldText(leader.m_id, true));
}

}  // namespace
