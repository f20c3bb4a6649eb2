// The VRML reader: tokens, grammar, values, the node table, the dump, and the failures with their messages.
#include <zlib.h>

#include <chrono>
#include <sstream>

#include "VRMLTokenizer.h"
#include "VrmlTestSupport.h"
#include "kyfoundation/GZip.h"
#include "kytest/SpecialFiles.h"

namespace {

using namespace Ky::VRMLImporterNS;
using VrmlTest::CountingObserver;
using VrmlTest::ImportText;
using VrmlTest::WriteFile;

// HasMore is the guard of the loop: Next throws reach_eof once the input is used up, so calling it
// until failure would end the test instead of the list.
std::vector<std::wstring> Tokens(const std::string& text)
{
    VRMLTokenizer tokenizer;
    std::istringstream in(text);
    tokenizer.SetData(in);
    std::vector<std::wstring> tokens;
    while (tokenizer.HasMore()) tokens.push_back(tokenizer.Next());
    return tokens;
}

TEST(VrmlTokenizer, SplitsAsTheGrammarNeeds)
{
    struct Case {
        std::string text;
        std::vector<std::wstring> tokens;
    };
    // Brackets and braces are tokens without spaces around them, while commas and line ends
    // separate and vanish. A # starts a comment up to the line end, except inside quotes. A quoted
    // string keeps its quotes and may span lines, an escaping backslash is dropped, and an
    // unclosed string runs to the end of the input. Form feed and vertical tab do not separate.
    // The casts in the last two cases fit the expected value to the width of wchar_t: a lone 0x80
    // is expected as 0xFF80, which is -128 in sixteen bits.
    const Case cases[] = {
        {"[1,2,3]", {L"[", L"1", L"2", L"3", L"]"}},
        {"Shape{}", {L"Shape", L"{", L"}"}},
        {"a#b\nc", {L"a", L"c"}},
        {"\"x # y\"", {L"\"x # y\""}},
        {"\"a\\\"b\"", {L"\"a\"b\""}},
        {"\"a\\\\b\" next", {L"\"a\\b\"", L"next"}},
        {"\"never closed {", {L"\"never closed {"}},
        {"\"two\nlines\"", {L"\"two\nlines\""}},
        {"a\fb\vc d", {L"a\fb\vc", L"d"}},
        {"#VRML V2.0 utf8\n", {}},
        {" \t\r\n,,", {}},
        {"\"\xE6\x9C\xA8\xE7\x9B\xAE.png\"", {L"\"\u6728\u76EE.png\""}},
        {"\xF0\x9F\x98\x80", {std::wstring(1, static_cast<wchar_t>(0x1F600))}},
        {"\x80", {std::wstring(1, static_cast<wchar_t>(0xFF80))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

// Peek and Next share one position: a peeked token is handed out again by the following Next, and
// Skip drops it without returning it. Past the last token both throw reach_eof.
TEST(VrmlTokenizer, PeekKeepsNextConsumesAndTheEndThrows)
{
    VRMLTokenizer tokenizer;
    std::istringstream in("one two");
    tokenizer.SetData(in);
    EXPECT_EQ(tokenizer.Peek(), L"one");
    EXPECT_EQ(tokenizer.Next(), L"one");
    EXPECT_EQ(tokenizer.Peek(), L"two");
    // The size counts the characters of the whole input: three letters, a space and three letters
    // make 7.
    EXPECT_EQ(tokenizer.GetDataSize(), 7u);
    // The offset is already at the end although the second token was only peeked, because peeking
    // has to read the token from the stream. The offset therefore tells what was read, not what
    // was consumed.
    EXPECT_EQ(tokenizer.GetReadOffset(), 7u);
    tokenizer.Skip();
    EXPECT_FALSE(tokenizer.HasMore());
    EXPECT_THROW(tokenizer.Next(), reach_eof);
    EXPECT_THROW(tokenizer.Peek(), reach_eof);
}

// A test may read several texts through the one importer, so a later Read also checks that the log
// and the roots of the one before are replaced.
class VrmlReader : public KyTest::TempDirTest {
protected:
    // The bodies given here have no header line although the reader insists on one, so ImportText
    // has to supply it.
    bool Read(const std::string& body) { return ImportText(m_importer, m_tmp.Path(), body); }
    // The checked access throws on a missing root, which fails the test instead of reading past
    // the end.
    NodePtr Root(size_t k) const { return m_importer.GetRootNode().at(k); }
    // T has to be the exact type stored for the field, for example double for an SFFloat.
    // GetFieldValue throws on an unknown field and on another type, so a failed lookup never
    // passes for the zero value set up here. A field the node does not hold yields the default
    // from the declaration.
    template <class T>
    T Field(const NodePtr& node, const std::wstring& name) const
    {
        T value{};
        GetFieldValue(&m_importer, node, name, value);
        return value;
    }
    VRMLImporter m_importer;
};

TEST_F(VrmlReader, HeaderAndEmptyFiles)
{
    struct Case {
        std::string bytes;
        bool ok;
        std::wstring log;
    };
    // The header must stand at the very first byte: a leading blank line or other bytes before the
    // # make the file fail. Text after utf8 on the header line is accepted, but utf-8 is not utf8.
    // VRML 1.0 has its own message, and an empty file or an empty first line fails with an empty
    // log.
    const Case cases[] = {
        {"#VRML V2.0 utf8 written by hand\n", true, L""},
        {"#VRML V2.0 utf-8\n", false, L"Error: Not VRML2.0 file."},
        {"#VRML V1.0 ascii\n", false, L"Error: VRML1.0 file"},
        {"\xEF\xBB\xBF#VRML V2.0 utf8\n", false, L"Error: Not VRML2.0 file."},
        {"", false, L""},
        {"\nShape {}\n", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteFile(m_tmp / "h.wrl", c.bytes);
        CountingObserver observer;
        EXPECT_EQ(m_importer.Import((m_tmp / "h.wrl").string().c_str(), observer), c.ok);
        EXPECT_EQ(m_importer.GetErrLog(), c.log);
        // Holds for the accepted case too, whose file has a header and no nodes.
        EXPECT_TRUE(m_importer.GetRootNode().empty());
    }
    // A missing file is refused with its full path in the message.
    CountingObserver observer;
    EXPECT_FALSE(m_importer.Import((m_tmp / "absent.wrl").string().c_str(), observer));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: Cannot open " + (m_tmp / "absent.wrl").wstring());
}

// A file that is no regular file (a FIFO without a writer, a folder, a socket) is refused at once with the message
// that names it: the open of a FIFO would have waited for good.
TEST_F(VrmlReader, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    for (const KyTest::SpecialFile& special : KyTest::MakeSpecialFiles(m_tmp.Path())) {
        SCOPED_TRACE(special.kind);
        // Starts as true so that the check for false below can pass only if the import ran and
        // returned false.
        bool read = true;
        // An import that did not come back must stop the test here, before its result and its log
        // are looked at.
        ASSERT_TRUE(KyTest::ReturnsWithoutWaiting(special, [&] {
            CountingObserver observer;
            read = m_importer.Import(special.path.string().c_str(), observer);
        }));
        EXPECT_FALSE(read);
        EXPECT_EQ(m_importer.GetErrLog(), L"Error: Cannot open " + special.path.wstring());
    }
}

TEST_F(VrmlReader, FailuresGiveTheirMessagesAndKeepWhatWasRead)
{
    struct Case {
        std::string body;
        std::wstring log;
    };
    // The message for an unknown type depends on where it stands: at the top level, after DEF, or
    // as a child node, where the name is given as well. Field names are case-sensitive, so
    // Children is as unknown as bogus. A ROUTE without TO names the token found in its place.
    // Input that ends inside a node gives the end-of-file message, even in the middle of a vector.
    const Case cases[] = {
        {"Foo {}", L"Error: invalid vrml declaration"},
        {"DEF x Foo {}", L"Error: invalid DEF element"},
        {"Group { children [ Foo {} ] }", L"Error: invalid SFNode [Foo]"},
        {"Transform { bogus 1 }", L"Error: unknown node guts"},
        {"Transform { Children [] }", L"Error: unknown node guts"},
        {"USE nothing", L"Error: invalid USE reference [nothing]"},
        {"ROUTE a.b c.d", L"Error: Unexpected token [c.d]"},
        {"Transform { children [ Shape {", L"Error: Unexpected EOF"},
        {"PROTO P [ field MFTime t [] ] { }", L"Error: illegal field type [MFTime]"},
        {"Shape { geometry 12 }", L"Error: invalid SFNode [12]"},
        {"Group {} Transform { translation 1 2 ", L"Error: Unexpected EOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each body follows a complete Group, which must still be there as root 0 after the
        // failure: an error ends the reading but does not discard the nodes already finished.
        EXPECT_FALSE(Read("Group {}\n" + c.body));
        EXPECT_EQ(m_importer.GetErrLog(), c.log);
        // Stops before the access below, which needs at least one root.
        ASSERT_GE(m_importer.GetRootNode().size(), 1u);
        EXPECT_EQ(Root(0)->m_typeName, L"Group");
    }
}

TEST_F(VrmlReader, StatementsDefUseProtoRouteAndScript)
{
    // The text uses each kind of statement once or more, and places NULL and USE both at the top
    // level and among children.
    ASSERT_TRUE(Read(R"(
# a comment
DEF T Transform { translation 1 2 3 children [ DEF S Shape {} USE S NULL ] }
USE T
NULL
ROUTE T.translation_changed TO X.set_translation
PROTO Box2 [ field SFVec3f size 1 1 1 exposedField SFColor tint 1 0 0 eventIn SFBool go ] {
  Shape { geometry Box { size IS size } }
}
Box2 { tint 0 1 0 }
EXTERNPROTO Far [ field SFFloat f eventOut SFTime t ] [ "urn:far" "far.wrl" ]
Far { f 2 }
Script { url "javascript: x" field SFFloat v 1 eventIn SFBool go eventOut SFTime t field SFNode n IS x directOutput TRUE }
DEF Self Group { children [ USE Self ] }
)"));
    EXPECT_EQ(m_importer.GetErrLog(), L"");
    const auto& roots = m_importer.GetRootNode();
    // The eight are T, its USE, NULL, the Shape from the body of Box2, the Box2 node, Far, Script
    // and Self. ROUTE and the two prototype declarations add no root themselves.
    ASSERT_EQ(roots.size(), 8u);
    EXPECT_EQ(roots[0], roots[1]);  // the very node again
    // NULL keeps its place as an empty pointer, so code that walks the roots or the children has
    // to test each one.
    EXPECT_FALSE(roots[2]);
    EXPECT_EQ(roots[3]->m_typeName, L"Shape");  // the prototype's body, read at the top
    // A field bound with IS has no value of its own, so none is stored for it.
    EXPECT_EQ(Field<NodePtr>(roots[3], L"geometry")->m_fields.count(L"size"), 0u);
    EXPECT_EQ(roots[4]->m_typeName, L"Box2");
    EXPECT_EQ(Field<SFColor>(roots[4], L"tint").g, 1.0);
    EXPECT_EQ(Field<SFVec3f>(roots[4], L"size").x, 1.0);  // the declared default
    EXPECT_EQ(roots[5]->m_typeName, L"Far");
    EXPECT_EQ(Field<double>(roots[5], L"f"), 2.0);
    EXPECT_EQ(roots[6]->m_typeName, L"Script");
    EXPECT_TRUE(Field<bool>(roots[6], L"directOutput"));
    // Two fields are set, url and directOutput. The four interface declarations of the script, v,
    // go, t and n, are read past and not stored.
    EXPECT_EQ(roots[6]->m_fields.size(), 2u);
    const auto children = Field<std::vector<NodePtr>>(roots[0], L"children");
    ASSERT_EQ(children.size(), 3u);
    // USE shares the node rather than copying it, so both entries are the same pointer.
    EXPECT_EQ(children[0], children[1]);
    EXPECT_FALSE(children[2]);
    // The name is known inside its own DEF but resolves to an empty pointer. That keeps the graph
    // free of a cycle, and it differs from a name never defined, which is an error.
    const auto self = Field<std::vector<NodePtr>>(roots[7], L"children");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_FALSE(self[0]);  // USE inside its own DEF
}

TEST_F(VrmlReader, ValuesAsTheLoadersConvertThem)
{
    ASSERT_TRUE(Read(R"(
IndexedFaceSet { coordIndex 7 solid TRUE ccw FALSE convex true creaseAngle .5 }
IndexedFaceSet { coordIndex [ -5 3.9 0x1F 99999999999 -99999999999 ] creaseAngle 1e3 }
Coordinate { point [ 1 2 3, 4 5 6 ] }
ImageTexture { url "a b.png" }
PixelTexture { image 2 2 1 0xFF 1 2 3 }
Transform { translation 1.5 x 2 }
WorldInfo { title "one" title "two" }
)"));
    const auto& r = m_importer.GetRootNode();
    // A single value without brackets is a list of one.
    EXPECT_EQ(Field<std::vector<int>>(r[0], L"coordIndex"), std::vector<int>{7});
    EXPECT_TRUE(Field<bool>(r[0], L"solid"));
    EXPECT_FALSE(Field<bool>(r[0], L"ccw"));
    // The text says true in lower case, which reads as false; the upper-case TRUE of solid reads
    // as true.
    EXPECT_FALSE(Field<bool>(r[0], L"convex"));
    EXPECT_EQ(Field<double>(r[0], L"creaseAngle"), 0.5);
    // 3.9 is cut to 3, 0x1F gives 0, and numbers beyond the range stop at the ends of int. The
    // smallest int is written as a difference because 2147483648 alone does not fit an int.
    EXPECT_EQ(Field<std::vector<int>>(r[1], L"coordIndex"), (std::vector<int>{-5, 3, 0, 2147483647, -2147483647 - 1}));
    EXPECT_EQ(Field<double>(r[1], L"creaseAngle"), 1000.0);
    const auto points = Field<std::vector<SFVec3f>>(r[2], L"point");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].z, 6.0);
    // A string value keeps the quotes it had in the file, so a path taken from it has to be
    // stripped first.
    EXPECT_EQ(Field<std::vector<std::wstring>>(r[3], L"url"), std::vector<std::wstring>{L"\"a b.png\""});
    // The list starts with the pixels: width 2, height 2 and component count 1 are not part of it,
    // and 2 times 2 leaves four values. The first of them, 0xFF, reads as 0.
    EXPECT_EQ(Field<std::vector<int>>(r[4], L"image"), (std::vector<int>{0, 1, 2, 3}));
    const auto t = Field<SFVec3f>(r[5], L"translation");
    EXPECT_EQ(t.x, 1.5);
    // A token that is no number counts as 0 and is used up, so the 2 behind it still lands in z.
    EXPECT_EQ(t.y, 0.0);
    EXPECT_EQ(t.z, 2.0);
    // When a field is given twice, the later value replaces the earlier one.
    EXPECT_EQ(Field<std::wstring>(r[6], L"title"), L"\"two\"");
}

TEST_F(VrmlReader, NumbersIgnoreTheProcessLocale)
{
    // A null second argument only asks for the current locale and changes nothing.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the buffer setlocale returns may be overwritten by the calls that
    // follow.
    const std::string saved = previous ? previous : "C";
    // A setlocale call that fails leaves the locale as it was, so skipping here needs no
    // restoring.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    // The result is kept and asserted only after the locale is restored. An ASSERT in between
    // would leave the function and let the comma locale leak into later tests. With a comma as the
    // decimal sign, a locale-bound conversion would stop at the point and turn 0.25 into 0.
    const bool ok = Read("Material { shininess 0.25 }");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(Field<double>(Root(0), L"shininess"), 0.25);
    // The text sets no colour, so this is the default of the node table.
    EXPECT_NEAR(Field<SFColor>(Root(0), L"diffuseColor").r, 0.8, 1e-12);
}

TEST_F(VrmlReader, ObserverSeesEachValueAndStops)
{
    WriteFile(m_tmp / "p.wrl", "#VRML V2.0 utf8\nTransform { translation 1 2 3 scale 4 5 6 }\n");
    CountingObserver all;
    ASSERT_TRUE(m_importer.Import((m_tmp / "p.wrl").string().c_str(), all));
    // One call for each number, not for each field: three for translation and three for scale.
    EXPECT_EQ(all.calls, 6);
    // The total is the size of the whole file, 16 bytes of header line and 44 of body.
    EXPECT_EQ(all.last.second, 60u);
    EXPECT_LE(all.last.first, all.last.second);
    // Stopping is tried at the first value and in the middle of the node. The import then returns
    // false with an empty log, which sets it apart from an error, and makes no further call.
    for (const int stop : {1, 3}) {
        CountingObserver stopping(stop);
        EXPECT_FALSE(m_importer.Import((m_tmp / "p.wrl").string().c_str(), stopping));
        EXPECT_EQ(m_importer.GetErrLog(), L"");
        EXPECT_EQ(stopping.calls, stop);
    }
}

TEST_F(VrmlReader, TableHoldsTheStandardNodesWithTheirDefaults)
{
    ASSERT_TRUE(Read(""));
    const char* names[] = {"Anchor",
                           "Billboard",
                           "Collision",
                           "Group",
                           "Transform",
                           "Inline",
                           "LOD",
                           "Switch",
                           "AudioClip",
                           "DirectionalLight",
                           "PointLight",
                           "Script",
                           "Shape",
                           "Sound",
                           "SpotLight",
                           "WorldInfo",
                           "CylinderSensor",
                           "PlaneSensor",
                           "ProximitySensor",
                           "SphereSensor",
                           "TimeSensor",
                           "TouchSensor",
                           "VisibilitySensor",
                           "Box",
                           "Cone",
                           "Cylinder",
                           "ElevationGrid",
                           "Extrusion",
                           "IndexedFaceSet",
                           "IndexedLineSet",
                           "PointSet",
                           "Sphere",
                           "Text",
                           "Color",
                           "Coordinate",
                           "Normal",
                           "TextureCoordinate",
                           "Appearance",
                           "FontStyle",
                           "ImageTexture",
                           "Material",
                           "MovieTexture",
                           "PixelTexture",
                           "TextureTransform",
                           "ColorInterpolator",
                           "CoordinateInterpolator",
                           "NormalInterpolator",
                           "OrientationInterpolator",
                           "PositionInterpolator",
                           "ScalarInterpolator",
                           "Background",
                           "Fog",
                           "NavigationInfo",
                           "Viewpoint"};
    // Guards the list itself, since the number of roots is compared with the same 54 below.
    ASSERT_EQ(std::size(names), 54u);
    std::string body;
    // An empty body is enough, because a type missing from the table fails the whole import.
    for (const char* name : names) body += std::string(name) + " {}\n";
    ASSERT_TRUE(Read(body));
    EXPECT_EQ(m_importer.GetRootNode().size(), 54u);
    // A type outside the table is refused even after a node that was fine.
    EXPECT_FALSE(Read("Box {}\nGeoElevationGrid {}"));

    std::wstring type;
    struct TypeCase {
        const wchar_t* node;
        const wchar_t* field;
        const wchar_t* type;
    };
    // The type is looked up by node and field together: duration_changed is an SFFloat in one node
    // and an SFTime in another.
    for (const auto& c :
         {TypeCase{L"FontStyle", L"family", L"SFString"}, TypeCase{L"MovieTexture", L"duration_changed", L"SFFloat"},
          TypeCase{L"AudioClip", L"duration_changed", L"SFTime"}, TypeCase{L"Transform", L"children", L"MFNode"},
          TypeCase{L"Cylinder", L"top", L"SFBool"}, TypeCase{L"PixelTexture", L"image", L"SFImage"}}) {
        ASSERT_TRUE(m_importer.FindFieldType(c.node, c.field, type)) << c.node << "." << c.field;
        EXPECT_EQ(type, c.type);
    }
    // Lookup is case-sensitive, and fields that a Script declares for itself do not enter the
    // table.
    EXPECT_FALSE(m_importer.FindFieldType(L"Transform", L"Children", type));
    EXPECT_FALSE(m_importer.FindFieldType(L"Script", L"v", type));

    // A node made by hand holds no fields, so the values read from it below are the defaults of
    // the table.
    const auto transform = std::make_shared<Node>(L"Transform");
    EXPECT_EQ(Field<SFVec3f>(transform, L"scale").y, 1.0);
    EXPECT_EQ(Field<SFRotation>(transform, L"rotation").z, 1.0);
    EXPECT_EQ(Field<SFVec3f>(transform, L"bboxSize").x, -1.0);
    double d = 0;
    // The value is kept in a boost::any, whose cast demands the exact type and converts nothing. A
    // wrong type therefore throws another exception than an unknown field or node.
    EXPECT_THROW(GetFieldValue(&m_importer, transform, L"translation", d), boost::bad_any_cast);
    EXPECT_THROW(GetFieldValue(&m_importer, transform, L"nothing", d), unknown_node_field);
    EXPECT_THROW(GetFieldValue(&m_importer, std::make_shared<Node>(L"Unknown"), L"x", d), unknown_node_field);
    std::vector<NodePtr> nodes;
    // An incoming event is in the table but has no default. Its lookup succeeds with an empty
    // value, as shown below, and the cast of that empty value throws. A caller must not take this
    // for an unknown field.
    EXPECT_THROW(GetFieldValue(&m_importer, std::make_shared<Node>(L"Group"), L"addChildren", nodes),
                 boost::bad_any_cast);
    boost::any value;
    EXPECT_TRUE(m_importer.FindFieldDefaultValue(L"Group", L"addChildren", value));
    EXPECT_TRUE(value.empty());

    const auto cone = std::make_shared<Node>(L"Cone");
    EXPECT_EQ(Field<double>(cone, L"bottomRadius"), 1.0);
    EXPECT_EQ(Field<double>(cone, L"height"), 2.0);
    EXPECT_TRUE(Field<bool>(cone, L"side"));
    const auto nav = std::make_shared<Node>(L"NavigationInfo");
    // The default strings stand without quotes, while strings read from a file keep theirs. Code
    // that compares or strips them has to cope with both.
    EXPECT_EQ(Field<std::vector<std::wstring>>(nav, L"type"), std::vector<std::wstring>{L"WALK"});
    EXPECT_EQ(Field<std::vector<double>>(nav, L"avatarSize"), (std::vector<double>{0.25, 1.5, 0.75}));
    EXPECT_EQ(Field<SFVec3f>(std::make_shared<Node>(L"Viewpoint"), L"position").z, 10.0);
    // Compared exactly with the six-digit default, not with a quarter of pi.
    EXPECT_EQ(Field<double>(std::make_shared<Node>(L"Viewpoint"), L"fieldOfView"), 0.785398);
    // Starts at a value other than the expected -1, so a call that wrote nothing would be noticed.
    int which = 0;
    GetFieldValue(&m_importer, std::make_shared<Node>(L"Switch"), L"whichChoice", which);
    EXPECT_EQ(which, -1);
    EXPECT_EQ(Field<std::vector<SFVec2f>>(std::make_shared<Node>(L"Extrusion"), L"crossSection").size(), 5u);
    EXPECT_EQ(Field<std::vector<SFColor>>(std::make_shared<Node>(L"Background"), L"skyColor").size(), 1u);
    EXPECT_EQ(Field<std::vector<int>>(std::make_shared<Node>(L"PixelTexture"), L"image"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Field<double>(std::make_shared<Node>(L"ElevationGrid"), L"xSpacing"), 0.0);
    for (const wchar_t* url : {L"backUrl", L"bottomUrl", L"frontUrl", L"leftUrl", L"rightUrl", L"topUrl"})
        EXPECT_TRUE(m_importer.FindFieldType(L"Background", url, type)) << url;
}

TEST_F(VrmlReader, DumpWritesSevenTypesAndEveryUse)
{
    // Before an import there are no roots, and the dump is just its frame.
    std::wostringstream empty;
    m_importer.Print(empty);
    EXPECT_EQ(empty.str(), L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<vrml>\n</vrml>\n");
    ASSERT_TRUE(Read(R"(DEF T Transform { translation 1 2 3 children [ Shape {} NULL ] }
USE T
Material { diffuseColor 0.8 0.8 0.8 shininess 0.5 }
IndexedFaceSet { solid FALSE coordIndex [ 0 -1 ] coord Coordinate { point [ 1 2 3 ] } })"));
    std::wostringstream out;
    m_importer.Print(out);
    // Fields come in the order of their names, not of the text: children stands before translation
    // although the text has it the other way round. The type of translation is not one of those
    // written, so its element stays empty. A NULL child is written as the word null.
    const std::wstring transform =
        L"  <Transform>\n    <children>\n      <Shape>\n      </Shape>\n      null\n    </children>\n"
        L"    <translation>\n    </translation>\n  </Transform>\n";
    // The transform appears twice because a USE is written out in full again. The seven types with
    // a written value are MFNode, SFColor, SFFloat, SFNode, MFVec3f, MFInt32 and SFBool.
    EXPECT_EQ(out.str(), L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<vrml>\n" + transform + transform +
                             L"  <Material>\n    <diffuseColor>\n      (0.8, 0.8, 0.8)\n    </diffuseColor>\n"
                             L"    <shininess>\n      0.5\n    </shininess>\n  </Material>\n"
                             L"  <IndexedFaceSet>\n    <coord>\n      <Coordinate>\n        <point>\n"
                             L"          (1, 2, 3)\n        </point>\n      </Coordinate>\n    </coord>\n"
                             L"    <coordIndex>\n      0\n      -1\n    </coordIndex>\n"
                             L"    <solid>\n      FALSE\n    </solid>\n  </IndexedFaceSet>\n</vrml>\n");
}

// The groups are opened first and closed afterwards, so the text itself is as deep as levels.
std::string NestedGroups(int levels)
{
    std::string text;
    for (int k = 0; k < levels; ++k) text += "Group { children [\n";
    for (int k = 0; k < levels; ++k) text += "] }\n";
    return text;
}

// The text never nests deeper than one child list, but the nodes do: N2 holds N1, which holds N0.
// Only a reader that counts depth through USE can see that this chain is links deep.
std::string DefUseChain(int links)
{
    std::string text = "DEF N0 Group {}\n";
    for (int k = 1; k < links; ++k)
        text += "DEF N" + std::to_string(k) + " Group { children [ USE N" + std::to_string(k - 1) + " ] }\n";
    return text;
}

TEST_F(VrmlReader, NestingIsBoundedAlsoThroughUse)
{
    const auto start = std::chrono::steady_clock::now();
    // The limit itself is still allowed and one level more is not, in the text here and through
    // USE further down.
    EXPECT_TRUE(Read(NestedGroups(VRMLImporter::kMaxNesting)));
    EXPECT_FALSE(Read(NestedGroups(VRMLImporter::kMaxNesting + 1)));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: nesting too deep");
    // The refusal has to come at the limit. Descending through 100000 levels first could exhaust
    // the stack.
    EXPECT_FALSE(Read(NestedGroups(100000)));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: nesting too deep");
    EXPECT_TRUE(Read(DefUseChain(VRMLImporter::kMaxNesting)));
    EXPECT_FALSE(Read(DefUseChain(300)));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: nesting too deep");
    // N0 up to the last node within the limit are kept as roots. The next DEF would be one level
    // too deep and ends the reading.
    EXPECT_EQ(m_importer.GetRootNode().size(), static_cast<size_t>(VRMLImporter::kMaxNesting));
    // Prototype bodies nest too. These are never closed, so getting the depth message rather than
    // the end-of-file one shows that the limit is met first.
    std::string protos;
    for (int k = 0; k < 300; ++k) protos += "PROTO P" + std::to_string(k) + " [] {\n";
    EXPECT_FALSE(Read(protos));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: nesting too deep");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(VrmlReader, HugeImageEndsAtTheContent)
{
    const auto start = std::chrono::steady_clock::now();
    // The header announces 65535 times 65535 pixels, which is 4294836225 and too many for a 32-bit
    // int. The reading has to end with the content, without first making room for the announced
    // count.
    EXPECT_FALSE(Read("PixelTexture { image 65535 65535 4 1 2 3 }"));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: Unexpected EOF");
    EXPECT_FALSE(Read("PixelTexture { image 2147483647 2147483647 4 1 }"));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: Unexpected EOF");
    // A negative or zero product means no pixels at all. The second node shows that the reader
    // stands at the right token after the first.
    EXPECT_TRUE(Read("PixelTexture { image -3 65535 4 } PixelTexture { image 0 0 0 }"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(VrmlReader, GzipIsRecognisedByItsBytes)
{
    const auto plain = m_tmp / "plain.txt";
    WriteFile(plain, "#VRML V2.0 utf8\nShape {}\n");
    // Neither name hints at compression, so the importer has to tell from the content.
    const auto packed = m_tmp / "scene.txt";
    ASSERT_TRUE(Ky::GZipCompress(plain.string(), packed.string(), 9));
    CountingObserver observer;
    EXPECT_TRUE(m_importer.Import(packed.string().c_str(), observer));
    EXPECT_EQ(m_importer.GetRootNode().size(), 1u);

    const auto corrupt = m_tmp / "corrupt.wrz";
    std::string bytes = VrmlTest::ReadFile(packed);
    // The first half keeps the leading bytes that mark gzip but breaks off the stream, so the file
    // is recognised and then fails to inflate.
    bytes.resize(bytes.size() / 2);
    WriteFile(corrupt, bytes);
    EXPECT_FALSE(m_importer.Import(corrupt.string().c_str(), observer));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: Cannot decompress by gzip " + corrupt.wstring());

    // A small file that inflates past the cap is refused.
    WriteFile(plain, "#VRML V2.0 utf8\n" + std::string(1 << 20, ' '));
    ASSERT_TRUE(Ky::GZipCompress(plain.string(), packed.string(), 9));
    EXPECT_LT(std::filesystem::file_size(packed), 4096u);
    // The text inflates to 1048592 bytes, a mebibyte of blanks behind a header of 16. That is over
    // this cap and under the one of 2097152 set below, with which the same file is read.
    m_importer.SetMaxInflatedSize(100000);
    EXPECT_FALSE(m_importer.Import(packed.string().c_str(), observer));
    EXPECT_EQ(m_importer.GetErrLog(), L"Error: Exception has occurred.");
    m_importer.SetMaxInflatedSize(2 << 20);
    EXPECT_TRUE(m_importer.Import(packed.string().c_str(), observer));
}

TEST_F(VrmlReader, DumpOfDoublingStopsBeforeItsNodes)
{
    // Each level uses the one before twice. The graph has just 41 nodes, but written out in full
    // L40 alone would take 2 to the power 41 minus 1 groups, about 2.2 million million.
    std::string text = "DEF L0 Group {}\n";
    for (int k = 1; k <= 40; ++k)
        text += "DEF L" + std::to_string(k) + " Group { children [ USE L" + std::to_string(k - 1) + " USE L" +
                std::to_string(k - 1) + " ] }\n";
    // Reading succeeds because the depth of 41 is within the nesting limit; the doubling costs the
    // reader nothing, as USE shares the node.
    ASSERT_TRUE(Read(text));
    const auto start = std::chrono::steady_clock::now();
    std::wostringstream out;
    m_importer.Print(out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The dump gives the bare frame and no partial tree, the same text as for an empty scene.
    EXPECT_EQ(out.str(), L"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<vrml>\n</vrml>\n");
}

}  // namespace
