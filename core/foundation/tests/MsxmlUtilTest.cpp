#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <sstream>

#include "ExternalTool.h"
#include "kyfoundation/MsxmlUtil.h"
#include "kytest/Process.h"
#include "kytest/TempDir.h"

namespace {

using Ky::MsxmlUtil;

class MsxmlUtilTest : public KyTest::TempDirTest {
protected:
    Ky::XmlDocumentPtr m_doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node m_root = m_doc->append_child("root");

    void SetText(const char* name, const char* text) { m_root.append_attribute(name).set_value(text); }
    std::string Attribute(const char* name) const { return m_root.attribute(name).value(); }
    std::string Saved() const
    {
        std::ostringstream out;
        m_doc->save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    }
};

TEST_F(MsxmlUtilTest, IntegerListsSplitAtEverySingleSpace)
{
    SetText("ok", "1 2 -3");
    std::vector<int> values{9};
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"ok", values));
    EXPECT_EQ(values, (std::vector<int>{1, 2, -3}));

    struct Case {
        const char* text;
        std::vector<int> before;
    };
    for (const Case& c : {Case{"1  2 3", {1}}, Case{" 1 2", {}}, Case{"1 2 ", {1, 2}}, Case{"1,2", {}},
                          Case{"2147483648", {}}, Case{"1\t2", {}}}) {
        SetText("bad", c.text);
        values = {42};
        EXPECT_THROW(MsxmlUtil::GetAttribute(m_root, L"bad", values), boost::bad_lexical_cast) << c.text;
        EXPECT_EQ(values, c.before) << c.text;
        m_root.remove_attribute("bad");
    }
    values = {1};
    EXPECT_FALSE(MsxmlUtil::GetAttribute(m_root, L"missing", values));
    EXPECT_TRUE(values.empty());
}

TEST_F(MsxmlUtilTest, EmptyListsRoundTrip)
{
    MsxmlUtil::SetAttributes(m_root, L"ints", std::vector<int>{});
    MsxmlUtil::SetAttribute(m_root, L"reals", std::vector<double>{});
    EXPECT_EQ(Attribute("ints"), "");
    std::vector<int> ints{1};
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"ints", ints));
    EXPECT_TRUE(ints.empty());
    std::vector<double> reals{1};
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"reals", reals));
    EXPECT_TRUE(reals.empty());
    ON_3dPoint point(1, 2, 3);
    EXPECT_FALSE(MsxmlUtil::GetAttribute(m_root, L"reals", point));
    EXPECT_EQ(point, ON_3dPoint(1, 2, 3));
}

TEST_F(MsxmlUtilTest, NumbersAreWrittenInGeneralFormWithFifteenDigits)
{
    MsxmlUtil::SetAttribute(m_root, L"one", 1.0);
    MsxmlUtil::SetAttribute(m_root, L"tenth", 0.1);
    MsxmlUtil::SetAttribute(m_root, L"big", 1e20);
    MsxmlUtil::SetAttributes(m_root, L"ints", std::vector<int>{-5, 0, 12});
    MsxmlUtil::SetAttributes(m_root, L"ids", std::vector<unsigned long long>{18446744073709551615ull, 7});
    EXPECT_EQ(Attribute("one"), "1");
    EXPECT_EQ(Attribute("tenth"), "0.1");
    EXPECT_EQ(Attribute("big"), "1e+20");
    EXPECT_EQ(Attribute("ints"), "-5 0 12");
    EXPECT_EQ(Attribute("ids"), "18446744073709551615 7");
}

TEST_F(MsxmlUtilTest, PointsVectorsAndTransformsNeedTheExactCount)
{
    MsxmlUtil::SetAttribute(m_root, L"p", ON_3dPoint(1.5, -2, 1.0 / 3));
    EXPECT_EQ(Attribute("p"), "1.5 -2 0.333333333333333");
    ON_3dPoint point;
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"p", point));
    EXPECT_DOUBLE_EQ(point.z, 0.333333333333333);
    MsxmlUtil::SetAttribute(m_root, L"v", ON_3dVector(0, 0, 1));
    ON_3dVector vector;
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"v", vector));
    EXPECT_EQ(vector, ON_3dVector(0, 0, 1));
    for (const char* text : {"1 2", "1 2 3 4"}) {
        SetText("short", text);
        point = ON_3dPoint(7, 8, 9);
        EXPECT_FALSE(MsxmlUtil::GetAttribute(m_root, L"short", point)) << text;
        EXPECT_EQ(point, ON_3dPoint(7, 8, 9));
        m_root.remove_attribute("short");
    }

    ON_Xform xform;
    for (int i = 0; i < 16; ++i) xform.m_xform[i / 4][i % 4] = i + 0.125 + (i == 3 ? 1.0 / 7 : 0);
    MsxmlUtil::SetAttribute(m_root, L"x", xform);
    EXPECT_EQ(Attribute("x").substr(0, 24), "0.125 1.125 2.125 3.2678");
    ON_Xform back(0.0);
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"x", back));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m_xform[i / 4][i % 4], xform.m_xform[i / 4][i % 4], 1e-14);
    SetText("x15", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
    EXPECT_FALSE(MsxmlUtil::GetAttribute(m_root, L"x15", back));
}

TEST_F(MsxmlUtilTest, ColorsAreWrittenAsHexadecimalAndReadInSeveralForms)
{
    MsxmlUtil::SetAttribute(m_root, L"opaque", ON_Color(255, 0, 10, 255));
    MsxmlUtil::SetAttribute(m_root, L"half", ON_Color(255, 0, 10, 128));
    EXPECT_EQ(Attribute("opaque"), "#ff000a");
    EXPECT_EQ(Attribute("half"), "#ff000a80");
    ON_Color color;
    ASSERT_TRUE(MsxmlUtil::GetAttribute(m_root, L"half", color));
    EXPECT_EQ(color, ON_Color(255, 0, 10, 128));

    struct Case {
        const char* text;
        bool ok;
        ON_Color expected;
    };
    const ON_Color untouched(1, 2, 3, 4);
    for (const Case& c :
         {Case{"#ff000a", true, ON_Color(255, 0, 10, 255)}, Case{"#f00", true, ON_Color(240, 0, 0, 255)},
          Case{"#F0a8", true, ON_Color(240, 0, 160, 128)}, Case{"#", true, ON_Color(0, 0, 0, 255)},
          Case{"#12345", true, ON_Color(0x12, 0x34, 0, 255)}, Case{"rgb(255, 0, 0)", true, ON_Color(255, 0, 0, 255)},
          Case{"RGB(255,0,0)", false, untouched}, Case{"rgb(100%,50%,0%)", true, ON_Color(255, 128, 0, 255)},
          Case{"rgba(0,0,255,128)", true, ON_Color(0, 0, 255, 128)},
          Case{"rgba(0%,0%,100%,50%)", true, ON_Color(0, 0, 255, 128)}, Case{"rgb(1,2)", false, untouched},
          Case{"red", false, untouched}, Case{"", false, untouched}}) {
        SetText("c", c.text);
        color = untouched;
        EXPECT_EQ(MsxmlUtil::GetAttribute(m_root, L"c", color), c.ok) << c.text;
        EXPECT_EQ(color, c.expected) << c.text;
        m_root.remove_attribute("c");
    }
    EXPECT_FALSE(MsxmlUtil::GetAttributeImpl(m_root, L"missing", color));
}

TEST_F(MsxmlUtilTest, ChildSearchesFindDeeperElementsInDocumentOrder)
{
    pugi::xml_node a = m_root.append_child("item");
    a.append_child("name").text().set("outer");
    pugi::xml_node group = m_root.append_child("group");
    group.append_child("item").append_child("name").text().set("inner");
    m_root.append_child(pugi::node_comment).set_value("note");
    m_root.append_child(pugi::node_pcdata).set_value("text");

    std::vector<pugi::xml_node> children{m_root};
    MsxmlUtil::GetChildElements(m_root, children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1], a);
    EXPECT_EQ(children[2], group);

    std::vector<pugi::xml_node> items;
    MsxmlUtil::GetChildElementsByTag(m_root, L"item", items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], a);
    EXPECT_EQ(MsxmlUtil::GetFirstChildElementByTag(group, L"name").text().as_string(), std::string("inner"));
    EXPECT_FALSE(MsxmlUtil::GetFirstChildElementByTag(m_root, L"nothing"));

    EXPECT_EQ(MsxmlUtil::GetChildTextByWstring(m_root, L"name", L"-"), L"outer");
    EXPECT_EQ(MsxmlUtil::GetChildTextByWstring(m_root, L"nothing", L"-"), L"-");
    EXPECT_EQ(MsxmlUtil::GetChildTextByWstring(m_root, L"group", L"-"), L"inner");
    EXPECT_EQ(MsxmlUtil::GetChildTextByWstringVector(m_root, L"name", L"ignored"),
              (std::list<std::wstring>{L"outer", L"inner"}));
    EXPECT_TRUE(MsxmlUtil::GetChildTextByWstringVector(m_root, L"nothing", L"x").empty());
}

TEST_F(MsxmlUtilTest, TypedChildTextsFallBackToTheDefaultWhenEmpty)
{
    struct Case {
        const char* text;
        bool asBool;
        int asInt;
        double asDouble;
    };
    for (const Case& c : {Case{"1", true, 1, 1.0}, Case{"0", false, 0, 0.0}, Case{"true", false, 0, 0.0},
                          Case{"-7", true, -7, -7.0}, Case{"2.5", true, 2, 2.5}, Case{"", true, 99, 9.5}}) {
        pugi::xml_node holder = m_root.append_child("holder");
        pugi::xml_node deep = holder.append_child("wrap").append_child("v");
        if (*c.text) deep.text().set(c.text);
        EXPECT_EQ(MsxmlUtil::GetChildTextByBool(holder, L"v", true), c.asBool) << c.text;
        EXPECT_EQ(MsxmlUtil::GetChildTextByInt(holder, L"v", 99), c.asInt) << c.text;
        EXPECT_EQ(MsxmlUtil::GetChildTextByDouble(holder, L"v", 9.5), c.asDouble) << c.text;
        EXPECT_EQ(MsxmlUtil::GetChildTextByFloat(holder, L"v", 9.5f), static_cast<float>(c.asDouble)) << c.text;
        m_root.remove_child(holder);
    }
    EXPECT_FALSE(MsxmlUtil::GetChildTextByBool(m_root, L"absent", false));
}

TEST_F(MsxmlUtilTest, CreatedElementsAreLaidOutWithTabsAndLineFeeds)
{
    MsxmlUtil::AddCarriageReturn(m_doc, m_root);
    MsxmlUtil::CreateEmptyElement(m_doc, m_root, L"a", 1);
    MsxmlUtil::CreateEmptyElement(m_doc, m_root, L"b", 0);
    MsxmlUtil::SetChildElement(m_doc, m_root, L"c", L"x < y", 2, true);
    MsxmlUtil::SetChildElement(m_doc, m_root, L"c", L"again", 2, true);
    MsxmlUtil::CreateEmptyElement(m_doc, m_root, L"d").text().set("e");
    MsxmlUtil::AddIndent(m_doc, m_root, 0);
    EXPECT_EQ(Saved(), "<root>\n\t<a/>\n<b/>\n\t\t<c>again</c>\n<d>e</d></root>");
}

TEST_F(MsxmlUtilTest, SetChildElementsKeepsPlacesAppendsAndRemovesFromTheEnd)
{
    const auto texts = [this] { return MsxmlUtil::GetChildTextByWstringVector(m_root, L"n", L""); };
    MsxmlUtil::SetChildElements(m_doc, m_root, L"n", {L"1", L"2", L"3", L"4", L"5"}, 1, true);
    EXPECT_EQ(texts().size(), 5u);
    m_root.append_child("tail");
    MsxmlUtil::SetChildElements(m_doc, m_root, L"n", {L"a", L"b", L"c"}, 1, true);
    EXPECT_EQ(texts(), (std::list<std::wstring>{L"a", L"b", L"c"}));
    MsxmlUtil::SetChildElements(m_doc, m_root, L"n", {L"x", L"y", L"z", L"v", L"w"}, 0, false);
    EXPECT_EQ(texts(), (std::list<std::wstring>{L"x", L"y", L"z", L"v", L"w"}));
    std::vector<pugi::xml_node> children;
    MsxmlUtil::GetChildElements(m_root, children);
    ASSERT_EQ(children.size(), 6u);
    EXPECT_STREQ(children[3].name(), "tail");

    // An element deeper than the parent's children cannot be removed through the parent.
    m_root.append_child("box").append_child("n");
    try {
        MsxmlUtil::SetChildElements(m_doc, m_root, L"n", {L"only"}, 0, false);
        FAIL() << "no error";
    } catch (const Ky::ComError& error) {
        EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80070057L));
    }
}

TEST_F(MsxmlUtilTest, DeclarationIsReplacedNotRepeated)
{
    MsxmlUtil::AddXMLDeclaration(m_doc);
    MsxmlUtil::AddXMLDeclaration(m_doc);
    EXPECT_EQ(Saved(), "<?xml version='1.0' encoding='UTF-8'?><root/>");
    auto empty = std::make_shared<pugi::xml_document>();
    MsxmlUtil::AddXMLDeclaration(empty);
    EXPECT_EQ(empty->first_child().type(), pugi::node_pi);
}

TEST_F(MsxmlUtilTest, MissingDocumentOrElementRaisesPointerError)
{
    const auto expectPointer = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const Ky::ComError& error) {
            EXPECT_EQ(error.Error(), static_cast<HRESULT>(0x80004003L));
        }
    };
    std::vector<int> values;
    expectPointer([&] { MsxmlUtil::GetAttribute(pugi::xml_node(), L"a", values); });
    expectPointer([&] { MsxmlUtil::SetAttribute(pugi::xml_node(), L"a", 1.0); });
    expectPointer([&] { MsxmlUtil::CreateEmptyElement(nullptr, m_root, L"a"); });
    expectPointer([&] { MsxmlUtil::GetChildTextByInt(pugi::xml_node(), L"a", 0); });
    expectPointer([&] { MsxmlUtil::AddXMLDeclaration(nullptr); });
}

TEST_F(MsxmlUtilTest, WrittenDocumentIsWellFormedForXmllint)
{
    MsxmlUtil::AddXMLDeclaration(m_doc);
    MsxmlUtil::AddCarriageReturn(m_doc, m_root);
    pugi::xml_node part = MsxmlUtil::CreateEmptyElement(m_doc, m_root, L"部品", 1);
    MsxmlUtil::SetAttribute(part, L"color", ON_Color(1, 2, 3, 255));
    MsxmlUtil::SetAttribute(part, L"origin", ON_3dPoint(0, 0.5, 1e-30));
    MsxmlUtil::SetChildElement(m_doc, part, L"name", L"Bolt & \"nut\" <M8>", 0, false);
    const auto path = m_tmp / "parts.xml";
    ASSERT_TRUE(m_doc->save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration));
    KY_REQUIRE_COMMAND("xmllint");
    const auto result = KyTest::RunProcess({"xmllint", "--noout", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    pugi::xml_document back;
    ASSERT_TRUE(back.load_file(path.c_str()));
    EXPECT_EQ(MsxmlUtil::GetChildTextByWstring(back.document_element(), L"name", L""), L"Bolt & \"nut\" <M8>");
}

}  // namespace
