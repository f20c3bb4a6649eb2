// "PartsList.csv" and "PlaceInfo.csv": edge cases of both readers, byte-identical rewrites, code pages,
// the parallel parse, the writers' temporary file and the entries only a parent names.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "FileBytes.h"
#include "kytest/TempDir.h"
#include "kywin32/MessageBox.h"
#include "kywin32/Utf16.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"
#include "windows.h"

namespace {

using DataTest::ReadBytes;
using DataTest::WriteBytes;

// The hook is a plain function and cannot carry a pointer to the fixture, so the texts live in one
// list for the whole process. SetUp() empties it, and a test clears it again before a step whose
// message it compares.
std::vector<std::wstring>& Messages()
{
    static std::vector<std::wstring> texts;
    return texts;
}

// Takes the place of the message box: it keeps the text and answers with the default button of
// that box type, so no reader ever waits for a person.
int RecordMessage(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    Messages().emplace_back(text);
    return kywin32::DefaultMessageBoxButton(type);
}

// Lines joined with CR LF, each ended.
std::string CrLf(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines) out += std::string(line) + "\r\n";
    return out;
}

// Catches the readers' messages for the length of one test. The hook and the code page belong to
// the whole process, so both are put back in TearDown(); otherwise a test that chose 932 or 1252
// would change how the next one reads and writes.
class DataFile : public KyTest::TempDirTest {
protected:
    void SetUp() override
    {
        Messages().clear();
        m_previous = kywin32::SetMessageBoxHook(&RecordMessage);
    }
    void TearDown() override
    {
        kywin32::SetMessageBoxHook(m_previous);
        KySetAnsiCodePage(0);
    }
    std::wstring Path(const char* name) const { return kywin32::FromFsPath(m_tmp / name); }
    // Gives an empty text when there was no message, so a table can use L"" for "nothing
    // reported".
    std::wstring LastMessage() const { return Messages().empty() ? L"" : Messages().back(); }

    kywin32::MessageBoxHook m_previous = nullptr;
};

// The link to the parts entry stays null until a parts list is read or the test sets it. The
// placement is left as constructed, which is written as the identity.
std::shared_ptr<C3DPlaceData_Instance> Instance(const std::wstring& partsId, const std::wstring& id)
{
    auto record = std::make_shared<C3DPlaceData_Instance>();
    record->m_partsId = partsId;
    record->m_instanceId = id;
    return record;
}

TEST_F(DataFile, PlaceInfoReaderCases)
{
    const std::wstring path = Path("PlaceInfo.csv");
    // The readers put the path on a line of its own below the message, so this is the tail shared
    // by the expected texts.
    const std::wstring p = L"\n" + path;
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::wstring message;
        std::vector<int> types;
    };
    // The fifth field is empty because this instance has no parent. The translation stands just
    // before the last 1.
    const char* instance = "1,1,parts1,instance1,,1,0,0,0,1,0,0,0,1,0,0,0,1";
    const Case cases[] = {
        {"version only", CrLf({"1"}), false, L"3D place info is empty" + p, {}},
        {"version 2", CrLf({"2", instance}), false, L"unknown file version 2" + p, {}},
        {"version -3", CrLf({"-3", instance}), false, L"unknown file version -3" + p, {}},
        {"no version line", CrLf({instance, "6,1,l,0,0,0,0,1,0,0,1,instance1"}), true, L"", {6}},
        {"zero bytes", "", false, L"file error " + p, {}},
        {"type 5 and 0 dropped", CrLf({"1", instance, "5,1,x", "0,1", instance}), true, L"", {1, 1}},
        {"balloon kind 1 on the third line",
         CrLf({"1", instance, "3,1,b,1,1,,,,0,0"}),
         false,
         L"error in line 2" + p,
         {}},
        {"comments and empty lines", CrLf({"1", ";note", "", instance, ";", "4,1,l,0,0", ""}), true, L"", {1, 4}},
        {"LF alone", "1\n" + std::string(instance) + "\n", true, L"", {1}},
        {"bad number", CrLf({"1", "1,1,p,i,,1,0,0,0,1,0,0,0,1,0,0,0 ,1"}), false, L"error in line 1" + p, {}},
        {"negative leader count", CrLf({"1", "4,1,l,0,-2"}), false, L"error in line 1" + p, {}},
        {"leader bound", CrLf({"1", "4,1,l,0,2147483647,1,2"}), false, L"error in line 1" + p, {}},
        {"every kind",
         CrLf({"1", instance, "2,1,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,1,1,640,480", "3,1,b,1,0,a,,b;c,1,2",
               "4,1,l,0,1,5,6", "6,1,m,0,0,0,0,1,1,1,1"}),
         true,
         L"",
         {1, 2, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        Messages().clear();
        WriteBytes(m_tmp / "PlaceInfo.csv", c.bytes);
        C3DPlaceDataList records;
        EXPECT_EQ(ReadPlaceInfoFile(path, records), c.ok) << c.what;
        EXPECT_EQ(LastMessage(), c.message) << c.what;
        // What a failed read leaves in the list is not laid down here.
        if (!c.ok) continue;
        std::vector<int> types;
        for (const auto& record : records) types.push_back(record->GetType());
        EXPECT_EQ(types, c.types) << c.what;
    }
    // A file that cannot be opened has its own message, unlike one of zero bytes, which gives
    // "file error".
    Messages().clear();
    C3DPlaceDataList records;
    EXPECT_FALSE(ReadPlaceInfoFile(Path("missing.csv"), records));
    EXPECT_EQ(LastMessage(), L"cannot open file\n" + Path("missing.csv"));
}

// The text form has tabs between fields and LF between lines, and the name passed first takes the
// place of the path in messages.
TEST_F(DataFile, PlaceInfoTextCases)
{
    struct Case {
        std::wstring text;
        bool ok;
        std::wstring message;
        std::size_t count;
    };
    // An empty first line counts as version 0, while no text at all is a file error. A CR is not
    // taken off here: in the last case the final field is "0" with a CR behind it, which is no
    // number, so the line fails.
    const Case cases[] = {
        {L"", false, L"file error \nrecv", 0},
        {L"\n", false, L"unknown file version 0\nrecv", 0},
        {L"1\n1\t1\tp\ti\t\t1\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\n\n4\t1\tl\t0\t0", true, L"", 2},
        {L"1\n4,1,l,0,0", true, L"", 0},  // commas are no separators here: type 4,1,... is 4 but one field only
        {L"1\n4\t1\tl\t1\t0\r", false, L"error in line 1\nrecv", 0},
    };
    for (const Case& c : cases) {
        Messages().clear();
        C3DPlaceDataList records;
        const bool ok = ReadPlaceInfoText(L"recv", c.text, records);
        // Only the row with commas has ok true and a count of 0. It marks a line that must be
        // refused, and its message is not compared.
        if (c.count == 0 && c.ok) {
            EXPECT_FALSE(ok) << "one unparsable field fails its line";
            continue;
        }
        EXPECT_EQ(ok, c.ok) << kywin32::ToUtf8(c.text);
        EXPECT_EQ(LastMessage(), c.message) << kywin32::ToUtf8(c.text);
        if (ok) {
            EXPECT_EQ(records.size(), c.count);
        }
    }
}

TEST_F(DataFile, PartsListReaderCases)
{
    const std::wstring path = Path("PartsList.csv");
    // The titles name the attribute columns for the form without a version line. They are handed
    // to the reader because such a file does not name them itself.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::wstring> titles;
        bool ok;
        std::wstring message;
        std::vector<std::wstring> ids;  // entries reached from the records, in record order
    };
    // Only the first field of the first line decides the version, so "2,3" is version 2. A line
    // "1" does not count as a version line but as an entry with the id "1". A missing child is
    // reported by id without the path, unlike an empty file.
    const Case cases[] = {
        {"version 2", CrLf({"2", "a,A,a.3dm,", "b,B,b.3dm,"}), {}, true, L"", {L"a", L"b"}},
        {"no version line: version 1 form", CrLf({"a,A,a.3dm,,v", "b,B,b.3dm,"}), {L"T"}, true, L"", {L"a", L"b"}},
        {"first line 1 is an entry", CrLf({"1", "a,A,,", "b,B,,"}), {}, true, L"", {L"a", L"b"}},
        {"2,3 is version 2", CrLf({"2,3", "a,A,,", "b,B,,"}), {}, true, L"", {L"a", L"b"}},
        {"comments", CrLf({"2", ";a,X,,", "", "a,A,,", "b,B,,"}), {}, true, L"", {L"a", L"b"}},
        {"empty", "", {}, false, L"empty file\n" + path, {}},
        {"missing child", CrLf({"2", "a,A,,c", "b,B,,"}), {}, false, L"not found parts assy id:c", {}},
        {"unknown_attr exhausted", "", {}, true, L"", {}},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty() && c.ok) continue;
        Messages().clear();
        WriteBytes(m_tmp / "PartsList.csv", c.bytes);
        // The records are input as well as output: the reader looks up the parts id of each and
        // sets its link, so both ids have to be in the file for a read to succeed.
        C3DPlaceDataList records = {Instance(L"a", L"i1"), Instance(L"b", L"i2")};
        EXPECT_EQ(ReadPartsListFile(path, records, c.titles), c.ok) << c.what;
        EXPECT_EQ(LastMessage(), c.message) << c.what;
        if (!c.ok) continue;
        std::vector<std::wstring> ids;
        for (const auto& record : records) {
            const auto& entry = static_cast<C3DPlaceData_Instance&>(*record).m_pPartsAssy;
            ASSERT_TRUE(entry) << c.what;
            ids.push_back(entry->m_id);
        }
        EXPECT_EQ(ids, c.ids) << c.what;
    }

    // ",2" is version 0: the version 1 form, and the line itself an entry with the id "".
    WriteBytes(m_tmp / "PartsList.csv", CrLf({",2", "a,A,,,x"}));
    // The fifth field is the first attribute value. No titles were given, so it gets the made-up
    // name unknown_attr1.
    C3DPlaceDataList records = {Instance(L"a", L"i1")};
    ASSERT_TRUE(ReadPartsListFile(path, records, {}));
    EXPECT_EQ(static_cast<C3DPlaceData_Instance&>(*records[0]).m_pPartsAssy->m_attrs.at(L"unknown_attr1"), L"x");

    // A later line with the same id is the one instances and parents link to.
    WriteBytes(m_tmp / "PartsList.csv", CrLf({"2", "p,old,,", "s,S,,p", "p,new,,"}));
    // The line of "s" stands before the second "p", yet its child is the new one. Links can
    // therefore only be made after all lines are read.
    records = {Instance(L"p", L"i1"), Instance(L"s", L"i2")};
    ASSERT_TRUE(ReadPartsListFile(path, records, {}));
    EXPECT_EQ(static_cast<C3DPlaceData_Instance&>(*records[0]).m_pPartsAssy->m_name, L"new");
    EXPECT_EQ(static_cast<C3DPlaceData_Instance&>(*records[1]).m_pPartsAssy->m_children.at(0)->m_name, L"new");

    // An instance record naming no entry, or an empty id.
    for (const wchar_t* id : {L"zz", L""}) {
        // The id is put into the message as it is, so an empty id leaves nothing after the colon.
        Messages().clear();
        records = {Instance(id, L"i1")};
        EXPECT_FALSE(ReadPartsListFile(path, records, {}));
        EXPECT_EQ(LastMessage(), std::wstring(L"not found parts assy id:") + id);
    }

    // Links are made on all threads; with several ids missing, the first line's (then record's) is reported.
    {
        // The version line is at index 0, so entry number i is at index i + 1.
        std::vector<std::string> lines = {"2"};
        // The lambda holds the lines by reference, so a later call writes the lines as changed in
        // between.
        auto bytes = [&] {
            std::string out;
            for (const auto& line : lines) out += line + "\r\n";
            return out;
        };
        // Entry 7000 lacks the child gone1 and entry 15000 lacks gone2. Another thread may well
        // meet gone2 first, but the report must not depend on that.
        for (int i = 0; i < 20000; ++i)
            lines.push_back("e" + std::to_string(i) + ",E,," + (i == 15000 ? "gone2" : i == 7000 ? "gone1" : ""));
        WriteBytes(m_tmp / "PartsList.csv", bytes());
        Messages().clear();
        records = {Instance(L"e1", L"i1")};
        EXPECT_FALSE(ReadPartsListFile(path, records, {}));
        EXPECT_EQ(LastMessage(), L"not found parts assy id:gone1");

        // Both children are mended, one by removing it and one by naming the existing e3, so that
        // only the records below can still fail.
        lines[7001] = "e7000,E,,";
        lines[15001] = "e15000,E,,e3";
        WriteBytes(m_tmp / "PartsList.csv", bytes());
        Messages().clear();
        records.clear();
        // Record 9000 asks for x1 and record 12000 for x2, neither of which is in the file; the
        // lower position has to win.
        for (int i = 0; i < 20000; ++i)
            records.push_back(Instance(i == 12000 ? L"x2" : i == 9000 ? L"x1" : L"e" + std::to_wstring(i), L"i"));
        EXPECT_FALSE(ReadPartsListFile(path, records, {}));
        EXPECT_EQ(LastMessage(), L"not found parts assy id:x1");
        // The higher position goes first. The other way round, removing 9000 would move x2 to
        // 11999 and the wrong record would be erased.
        records.erase(records.begin() + 12000);
        records.erase(records.begin() + 9000);
        Messages().clear();
        ASSERT_TRUE(ReadPartsListFile(path, records, {}));
        // A sample across the whole list is enough here: each step of 997 lands in another stretch
        // of the records.
        for (std::size_t i = 0; i < records.size(); i += 997)
            EXPECT_EQ(static_cast<C3DPlaceData_Instance&>(*records[i]).m_pPartsAssy->m_id,
                      static_cast<C3DPlaceData_Instance&>(*records[i]).m_partsId);
    }

    // Ids repeated all over a long file, so that different threads meet them: the last line of each id wins.
    {
        // 7919 and 500 share no factor, so each run of 500 lines holds every id once, in a
        // scattered order: d0, d419, d338 and so on. Each id thus comes 40 times, spread over the
        // whole file.
        std::string text = "2\r\n";
        constexpr int kIds = 500, kLines = 20000;
        for (int i = 0; i < kLines; ++i)
            text += "d" + std::to_string((i * 7919) % kIds) + "," + std::to_string(i) + ",,\r\n";
        WriteBytes(m_tmp / "PartsList.csv", text);
        // The same rule worked out by one plain loop. For d0 the last line is 19500, and as the
        // name of an entry is its line number, its name must be "19500".
        std::vector<int> last(kIds, -1);
        for (int i = 0; i < kLines; ++i) last[(i * 7919) % kIds] = i;
        records.clear();
        for (int id = 0; id < kIds; ++id) records.push_back(Instance(L"d" + std::to_wstring(id), L"i"));
        ASSERT_TRUE(ReadPartsListFile(path, records, {}));
        for (int id = 0; id < kIds; ++id)
            ASSERT_EQ(static_cast<C3DPlaceData_Instance&>(*records[id]).m_pPartsAssy->m_name, std::to_wstring(last[id]))
                << "d" << id;
    }

    // The title limit of the version 1 form is the error of its line.
    std::vector<std::wstring> titles;
    // This line gets 10001 values after its four fixed fields, while the titles already use the
    // names unknown_attr1 to unknown_attr10000.
    std::string line = "a,A,,";
    for (int n = 1; n <= 10001; ++n) {
        titles.push_back(L"unknown_attr" + std::to_wstring(n));
        line += ",v";
    }
    titles.pop_back();
    WriteBytes(m_tmp / "PartsList.csv", CrLf({"b,B,,", line.c_str()}));
    Messages().clear();
    records.clear();
    EXPECT_FALSE(ReadPartsListFile(path, records, titles));
    EXPECT_EQ(LastMessage(), L"error in line 1\n" + path);
}

// Entries that hold each other through their child ids are refused, naming the ring, and let go of (shared
// entries holding each other would never be freed), and so is a nesting too deep to let go of.
TEST_F(DataFile, RingsAndTooDeepNestingsOfChildrenAreRefused)
{
    // The message starts at the entry where the ring closes and not at the top of the tree. In the
    // third text t leads to b, and b > d > e leads back to b, so t is not named. The side branch c
    // is a leaf and does not show up either.
    const struct {
        const char* what;
        const wchar_t* text;
        std::wstring message;
    } rings[] = {
        {"two entries", L"2\nassy1\tA\t-\tassy2\nassy2\tB\t-\tassy1\n",
         L"parts assy contains itself: assy1 > assy2 > assy1"},
        {"an entry of itself", L"2\na\tA\t\tb;a\nb\tB\t\t\n", L"parts assy contains itself: a > a"},
        {"a ring below a tree", L"2\nt\tT\t\tb\nb\tB\t\tc;d\nc\tC\t\t\nd\tD\t\te\ne\tE\t\tb\n",
         L"parts assy contains itself: b > d > e > b"},
    };
    for (const auto& c : rings) {
        SCOPED_TRACE(c.what);
        Messages().clear();
        // Only the first text has an entry assy1. For the other two the ring is still what gets
        // reported, not the missing id.
        C3DPlaceDataList records = {Instance(L"assy1", L"i1")};
        EXPECT_FALSE(ReadPartsListText(L"recv", c.text, records, {}));
        EXPECT_EQ(LastMessage(), c.message);
    }

    // 1,000 levels read (in one walk, not one per level); one more is refused, as its release would overflow the
    // stack.
    // Lines from the top down or from the bottom up.
    for (const int depth : {1000, 1001})
        for (const bool upwards : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (upwards ? " upwards" : " downwards"));
            std::vector<std::wstring> lines;
            // Entry i names entry i + 1 as its child and the last has none, so the number of lines
            // is the depth: 1000 gives e0 to e999.
            for (int i = 0; i < depth; ++i)
                lines.push_back(L"e" + std::to_wstring(i) + L"\tE\t\t" +
                                (i + 1 < depth ? L"e" + std::to_wstring(i + 1) : L""));
            // Reversed, each child stands before its parent. The version line is added afterwards
            // and so stays first.
            if (upwards) std::reverse(lines.begin(), lines.end());
            std::wstring chain = L"2\n";
            for (const auto& line : lines) chain += line + L"\n";
            Messages().clear();
            C3DPlaceDataList records = {Instance(L"e0", L"i1")};
            EXPECT_EQ(ReadPartsListText(L"recv", chain, records, {}), depth == 1000);
            // The top of the chain is named in both orders, so the message does not depend on the
            // line read first.
            EXPECT_EQ(LastMessage(), depth == 1000 ? L"" : L"parts assy id:e0 is nested deeper than 1000 levels");
        }
}

TEST_F(DataFile, PartsListTextStopsAtTheFirstEmptyLine)
{
    // With no empty line between them both entries count, and a line end after the last one does
    // no harm.
    C3DPlaceDataList records = {Instance(L"A", L"i1")};
    EXPECT_TRUE(ReadPartsListText(L"recv", L"2\nA\tn\tf\t\nB\tx\t\t\n", records, {}));
    records = {Instance(L"B", L"i1")};
    Messages().clear();
    // An empty line ends the list in this form, whereas the file reader skips it. The read itself
    // does not fail on B's line; the instance just finds no entry.
    EXPECT_FALSE(ReadPartsListText(L"recv", L"2\nA\tn\tf\t\n\nB\tx\t\t", records, {}));
    EXPECT_EQ(LastMessage(), L"not found parts assy id:B") << "B lies after the empty line";
    EXPECT_FALSE(ReadPartsListText(L"recv", L"", records, {}));
    EXPECT_EQ(LastMessage(), L"empty parts_list_str");
    // An empty first line ends the list before it begins, so this gives the same message as no
    // text at all.
    EXPECT_FALSE(ReadPartsListText(L"recv", L"\nA\tn\t\t", records, {}));
    EXPECT_EQ(LastMessage(), L"empty parts_list_str");
}

// A parts list and placements made by hand: written, read, written again gives the same bytes.
C3DPlaceDataList SampleDocument(std::shared_ptr<PartsAssy>* hidden = nullptr)
{
    // The attribute note holds U+301C and the name is Japanese, so that the code page matters for
    // these bytes.
    auto bolt = std::make_shared<PartsAssy>();
    bolt->m_id = L"parts1";
    bolt->m_name = L"\u30dc\u30eb\u30c8 M6";  // ボルト
    bolt->m_file = L"parts1.3dm";
    bolt->m_attrs = {{L"\u6750\u8cea", L"SS400"}, {L"Note", L"a\u301cb"}};
    // Copied from the bolt to take over its attributes; the id, name and file are then replaced.
    auto nut = std::make_shared<PartsAssy>(*bolt);
    nut->m_id = L"parts2";
    nut->m_name = L"\u30ca\u30c3\u30c8";
    nut->m_file = L"parts2.3dm";
    auto washer = std::make_shared<PartsAssy>(*bolt);
    washer->m_id = L"parts3";
    // The comma would split the field in the file. It is written as the full-width U+FF0C, and
    // that is what comes back when the file is read.
    washer->m_name = L"washer, thin";
    auto assy = std::make_shared<PartsAssy>();
    assy->m_id = L"assy1";
    assy->m_name = L"Frame";
    // The ids and the entries describe the same children and have to be kept in the same order.
    assy->m_childIds = {L"parts1", L"parts2", L"parts3"};
    assy->m_children = {bolt, nut, washer};
    // The washer has no record of its own and is only reachable as a child of the assembly.
    if (hidden) *hidden = washer;

    C3DPlaceDataList records;
    // The assembly comes first in the list, and the tests rely on finding it at index 0.
    auto top = Instance(L"assy1", L"instance1");
    top->m_pPartsAssy = assy;
    records.push_back(top);
    for (int i = 0; i < 3; ++i) {
        auto placed = Instance(i == 1 ? L"parts2" : L"parts1", L"instance" + std::to_wstring(i + 2));
        placed->m_parentId = L"instance1";
        placed->m_pPartsAssy = i == 1 ? nut : bolt;
        // Gives shifts of 0, 1234.5678 and 2469.1356. The file keeps six significant digits, so
        // the second becomes 1234.57.
        placed->m_xform.m_xform[0][3] = 1234.5678 * i;
        placed->m_xform.m_xform[2][2] = -1;
        records.push_back(placed);
    }
    auto plane = std::make_shared<C3DPlaceData_WorkPlane>();
    plane->m_dScale = 0.125;
    plane->m_nWidth = 800;
    records.push_back(plane);
    auto balloon = std::make_shared<C3DPlaceData_Balloon>();
    balloon->m_id = L"balloon_1";
    balloon->m_text = L"1";
    balloon->m_list1 = {L"instance2", L"instance3"};
    records.push_back(balloon);
    auto leader = std::make_shared<C3DPlaceData_Leader>();
    leader->m_id = L"leader_1";
    leader->m_points = {{1, 2}, {3, -4}};
    records.push_back(leader);
    auto line = std::make_shared<C3DPlaceData_MoveLine>();
    line->m_name = L"\u79fb\u52d5\u7dda";
    // A value very near to zero, so that small numbers go through the writer as well.
    line->m_end[2] = 1e-7;
    line->m_instanceId = L"instance2";
    records.push_back(line);
    return records;
}

TEST_F(DataFile, WriteReadWriteGivesTheSameBytes)
{
    for (UINT codePage : {static_cast<UINT>(CP_UTF8), 932u}) {
        KySetAnsiCodePage(codePage);
        const std::vector<std::wstring> titles = {L"Note"};
        std::shared_ptr<PartsAssy> washer;
        const C3DPlaceDataList records = SampleDocument(&washer);
        ASSERT_TRUE(WritePlaceInfoFile(Path("PlaceInfo.csv"), records));
        ASSERT_TRUE(WritePartsListFile(Path("PartsList.csv"), records, titles, false));
        const std::string place = ReadBytes(m_tmp / "PlaceInfo.csv");
        const std::string parts = ReadBytes(m_tmp / "PartsList.csv");

        // The placements are read first because the parts list reader links its entries to the
        // records already in the list.
        C3DPlaceDataList back;
        ASSERT_TRUE(ReadPlaceInfoFile(Path("PlaceInfo.csv"), back)) << LastMessage();
        ASSERT_TRUE(ReadPartsListFile(Path("PartsList.csv"), back, titles)) << LastMessage();
        // The second file is compared with the first and not the records with the sample: the
        // first write already rounds 1234.5678 to 1234.57, and from then on nothing may change.
        ASSERT_TRUE(WritePlaceInfoFile(Path("PlaceInfo2.csv"), back));
        ASSERT_TRUE(WritePartsListFile(Path("PartsList2.csv"), back, titles, false));
        EXPECT_EQ(ReadBytes(m_tmp / "PlaceInfo2.csv"), place) << codePage;
        EXPECT_EQ(ReadBytes(m_tmp / "PartsList2.csv"), parts) << codePage;

        // The washer has no instance record: written after the others so the assembly reads back.
        const auto& top = static_cast<C3DPlaceData_Instance&>(*back[0]).m_pPartsAssy;
        // Asserted before the access by index just below. That the third child is there shows the
        // entry without an instance was written too.
        ASSERT_EQ(top->m_children.size(), 3u);
        EXPECT_EQ(top->m_children[2]->m_name, L"washer\uff0c thin");
        EXPECT_EQ(parts.substr(parts.size() - 2), "\r\n");
        // rfind() with position 0 can only match at the start, so this tests how the file begins:
        // the version, then the assembly with its child ids joined by semicolons.
        EXPECT_EQ(parts.rfind("2\r\nassy1,Frame,,parts1;parts2;parts3\r\nparts1,", 0), 0u) << parts;
        EXPECT_NE(parts.find("\r\nparts3,"), std::string::npos);
        EXPECT_EQ(place.rfind("1\r\n1,1,assy1,instance1,,1,0,0,0,1,0,0,0,1,0,0,0,1\r\n", 0), 0u) << place;
        EXPECT_NE(place.find(",1234.57,0,0,1\r\n"), std::string::npos) << place;

        if (codePage == 932) {
            // ボルト in CP932 bytes; "〜" (U+301C) is 81 60 there, as a Japanese Windows writes it.
            EXPECT_NE(parts.find("\x83\x7b\x83\x8b\x83\x67 M6"), std::string::npos);
            // The literal is split because a hex escape takes all hex digits that follow: "\x60b"
            // would be read as one escape.
            EXPECT_NE(parts.find("a\x81\x60"
                                 "b"),
                      std::string::npos);
        } else {
            EXPECT_NE(parts.find("\xe3\x83\x9c\xe3\x83\xab\xe3\x83\x88 M6"), std::string::npos);
        }
    }
}

TEST_F(DataFile, WritersKeepTheOldFileWhenTheyCannotWrite)
{
    const C3DPlaceDataList records = SampleDocument();
    // A line that cannot be made is the writer's failure: the old file stays, no temporary one is left.
    struct Broken : C3DPlaceData {
        // Type 7 is none of the kinds the readers know. Only ToText() matters here, since the
        // writer calls it to make the line.
        Broken() : C3DPlaceData(7) {}
        bool Parse(const FieldList&) override { return false; }
        std::wstring ToText() const override { throw std::runtime_error("broken record"); }
    };
    WriteBytes(m_tmp / "PlaceInfo.csv", "old");
    // The broken record comes last, so the good ones are ahead of it when the failure comes.
    C3DPlaceDataList withBroken = records;
    withBroken.push_back(std::make_shared<Broken>());
    EXPECT_FALSE(WritePlaceInfoFile(Path("PlaceInfo.csv"), withBroken));
    EXPECT_EQ(ReadBytes(m_tmp / "PlaceInfo.csv"), "old");
    // A temporary file left behind would be counted here and give 2.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    // A target that is a folder is not replaced.
    std::filesystem::create_directory(m_tmp / "folder.csv");
    EXPECT_FALSE(WritePartsListFile(Path("folder.csv"), records, {}, false));
    EXPECT_TRUE(std::filesystem::is_directory(m_tmp / "folder.csv"));

    // Characters the code page lacks become its default character.
    KySetAnsiCodePage(1252);
    auto japanese = Instance(L"\u90e8\u54c1", L"caf\u00e9");
    ASSERT_TRUE(WritePlaceInfoFile(Path("Latin.csv"), {japanese}));
    EXPECT_NE(ReadBytes(m_tmp / "Latin.csv").find("1,1,??,caf\xe9,"), std::string::npos);
    // Ends the choice of 1252 before the remaining cases, which do not depend on it.
    KySetAnsiCodePage(0);
    EXPECT_FALSE(WritePartsListFile(Path("missing/PartsList.csv"), records, {}, false));
    EXPECT_FALSE(WritePlaceInfoFile(Path("missing/PlaceInfo.csv"), records));
    // The folder can be read and entered but not written. The old file itself may be writable, yet
    // no temporary file can be made next to it, so the writer has to give up.
    std::filesystem::create_directory(m_tmp / "locked");
    WriteBytes(m_tmp / "locked" / "PlaceInfo.csv", "old");
    std::filesystem::permissions(m_tmp / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not held back by these permissions, so the write would succeed and the case says
    // nothing.
    if (::geteuid() != 0) {
        EXPECT_FALSE(WritePlaceInfoFile(Path("locked/PlaceInfo.csv"), records));
        EXPECT_EQ(ReadBytes(m_tmp / "locked" / "PlaceInfo.csv"), "old");
    }
    // Write permission is given back so that the temporary folder can be removed with its contents
    // at the end.
    std::filesystem::permissions(m_tmp / "locked", std::filesystem::perms::owner_all);

    // No document records: the version line alone.
    ASSERT_TRUE(WritePartsListFile(Path("Empty.csv"), {}, {}, false));
    // An empty document is still a valid target: the result is true and the file has its version
    // line.
    EXPECT_EQ(ReadBytes(m_tmp / "Empty.csv"), "2\r\n");
    // Three instances of one part write its line once.
    auto part = std::make_shared<PartsAssy>();
    part->m_id = L"p";
    C3DPlaceDataList three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(Instance(L"p", L"i" + std::to_wstring(i)));
        // All three records share one entry object. Its line has four fields, of which only the id
        // is filled, hence "p,,,".
        static_cast<C3DPlaceData_Instance&>(*three.back()).m_pPartsAssy = part;
    }
    ASSERT_TRUE(WritePartsListFile(Path("Three.csv"), three, {}, true));
    EXPECT_EQ(ReadBytes(m_tmp / "Three.csv"), "2\r\np,,,\r\n");
}

// The lines of a large parts list and placement file parse alike on one thread and on eight.
TEST_F(DataFile, ParallelParseMatchesOneThread)
{
    // Long enough for the lines to be shared out among eight threads.
    constexpr int kLines = 200000;
    std::string parts = "2\r\n", place = "1\r\n";
    for (int i = 0; i < kLines; ++i) {
        const std::string id = "parts" + std::to_string(i);
        parts += id + ",name " + std::to_string(i) + "," + id + ".3dm,,Material,S" + std::to_string(i % 7) + "\r\n";
        place +=
            "1,1," + id + ",instance" + std::to_string(i) + ",,1,0,0,0,1,0,0,0,1," + std::to_string(i) + ".5,0,0,1\r\n";
        // Adds 200 comment lines that make no record. They shift the lines against the records,
        // which the check on the number of records would show.
        if (i % 1000 == 0) place += ";comment\r\n";
    }
    WriteBytes(m_tmp / "PartsList.csv", parts);
    WriteBytes(m_tmp / "PlaceInfo.csv", place);
    std::vector<std::string> written;
    for (int threads : {1, 8}) {
        // This setting holds for the whole process and not just for this test, which is why it is
        // set back after the loop.
        omp_set_num_threads(threads);
        C3DPlaceDataList records;
        ASSERT_TRUE(ReadPlaceInfoFile(Path("PlaceInfo.csv"), records)) << LastMessage();
        ASSERT_EQ(records.size(), static_cast<std::size_t>(kLines));
        ASSERT_TRUE(ReadPartsListFile(Path("PartsList.csv"), records, {})) << LastMessage();
        const std::string name = "out" + std::to_string(threads);
        ASSERT_TRUE(WritePartsListFile(Path((name + "a.csv").c_str()), records, {}, false));
        ASSERT_TRUE(WritePlaceInfoFile(Path((name + "b.csv").c_str()), records));
        // Both files of a run are joined into one text, so a single comparison covers entries,
        // links and placements.
        written.push_back(ReadBytes(m_tmp / (name + "a.csv")) + ReadBytes(m_tmp / (name + "b.csv")));
    }
    // Must come after both rounds; the tests that follow would otherwise run on eight threads
    // whatever the machine has.
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_EQ(written[0], written[1]);
    // Two version lines, 200000 entries and 200000 placements make 400002 line ends. The comments
    // are not written back. This also keeps two equal but incomplete results from passing.
    EXPECT_EQ(std::count(written[0].begin(), written[0].end(), '\n'), 2 + 2 * kLines);
}

}  // namespace
