// The VRML reader's token stream and parsed scenes, held against a character-by-character reading of the content
// and against dumps kept beside the fixtures: spelling, look-ahead, read offsets and numbers stay exactly as they
// were however the tokens are produced.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "VRMLTokenizer.h"
#include "VrmlTestSupport.h"
#include "kyfoundation/Strings.h"
#include "kytest/TestData.h"

namespace {

using namespace Ky::VRMLImporterNS;

// One token as either reader gives it, so that the two lists can be compared entry by entry.
struct Read {
    std::wstring token;
    std::size_t offset;  // content bytes read once the token was handed out
};

// The tokens as the format defines them, decoding one character at a time: UTF-8 to whole code points, a stray
// byte its value with 0xFF00, each token read one ahead of the one handed out.
std::vector<Read> ReferenceReads(const std::string& bytes)
{
    const std::size_t n = bytes.size();
    // Overlong forms are decoded, not refused: C1 9B gives 1 << 6 | 1B, which is 5B, the bracket
    // '['. The tests for brackets and separators below therefore look at the decoded character,
    // not at the byte.
    const auto decode = [&](std::size_t& p) -> wchar_t {
        const auto lead = static_cast<unsigned char>(bytes[p++]);
        int length = 0;
        unsigned value = lead;
        if (lead < 0x80) return static_cast<wchar_t>(lead);
        if (lead >= 0xC0 && lead <= 0xDF)
            length = 2, value &= 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, value &= 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF7)
            length = 4, value &= 0x07;
        else if (lead >= 0xF8 && lead <= 0xFB)
            length = 5, value &= 0x03;
        else if (lead >= 0xFC && lead <= 0xFD)
            length = 6, value &= 0x01;
        else
            return static_cast<wchar_t>(0xFF00u | lead);
        // The bytes that follow are not checked to be continuation bytes, and the end of the
        // content cuts a sequence short. C3 before a line feed gives 3 << 6 | 0A, which is CA, and
        // the line feed is used up.
        for (int k = 1; k < length && p < n; ++k)
            value = (value << 6) | (static_cast<unsigned char>(bytes[p++]) & 0x3F);
        return static_cast<wchar_t>(value & 0x7FFFFFFFu);
    };
    const auto kept = [](wchar_t c) { return c == L'{' || c == L'}' || c == L'[' || c == L']'; };
    const auto dropped = [](wchar_t c) { return c == L' ' || c == L',' || c == L'\t' || c == L'\n' || c == L'\r'; };
    // Reads one token starting at p and leaves p just behind it. False means that the content
    // ended without another token.
    const auto read = [&](std::size_t& p, std::wstring& token) {
        token.clear();
        while (p < n) {
            const wchar_t c = decode(p);
            if (c == L'"') {
                token = c;
                // A lone backslash is dropped and keeps the next quote from closing the string,
                // two backslashes give one, and the outer quotes stay in the token: "a\"b" is read
                // as "a"b". A string that is not closed runs to the end of the content and still
                // counts as a token.
                for (bool escaped = false; p < n;) {
                    const wchar_t d = decode(p);
                    if (d == L'\\') {
                        if (escaped) token += d;
                        escaped = !escaped;
                        continue;
                    }
                    token += d;
                    if (!escaped && d == L'"') break;
                    escaped = false;
                }
                return true;
            }
            // The line end is looked for as a raw byte, but the comment is stepped over by whole
            // characters, so a lead byte right before the line feed carries the comment on into
            // the next line.
            if (c == L'#') {
                while (p < n && bytes[p] != '\n') decode(p);
            } else if (kept(c)) {
                token = c;
                return true;
            } else if (dropped(c)) {
                // q tries the next character and p follows only if it is a separator, so the
                // character that ends the run is left for the outer loop.
                for (std::size_t q = p; p < n && dropped(decode(q)); q = p) p = q;
            } else {
                token = c;
                // The same trial with q: the character that ends the word stays unread, which the
                // offsets depend on. A quote does not end a word, so a"b is one token.
                for (std::size_t q = p; p < n; q = p) {
                    const wchar_t d = decode(q);
                    if (kept(d) || dropped(d) || d == L'#') break;
                    token += d;
                    p = q;
                }
                return true;
            }
        }
        return false;
    };
    std::vector<Read> reads;
    std::size_t p = 0;
    std::wstring held, ahead;
    bool valid = read(p, held);
    while (valid) {
        // The next token is read before the held one is recorded, because the offset has to
        // include the look-ahead. For "[1 2]{}" the first entry is "[" with offset 2, as "1" has
        // been read by then; the last is "}" with offset 7, where the failed read stopped.
        valid = read(p, ahead);
        reads.push_back({held, p});
        held.swap(ahead);
    }
    return reads;
}

// What the parser sees: each token as its text, as a word to compare with, and as bytes where it offers them.
std::vector<Read> TokenizerReads(const std::string& bytes)
{
    VRMLTokenizer tokenizer;
    std::istringstream in(bytes);
    tokenizer.SetData(in);
    std::vector<Read> reads;
    while (tokenizer.HasMore()) {
        // A copy, so that the peeked text can be held against the other peeks and against what
        // Next returns.
        const std::wstring text = tokenizer.PeekRef();
        EXPECT_TRUE(tokenizer.PeekIs(text));
        // A longer word that merely begins with the token must not match.
        EXPECT_FALSE(tokenizer.PeekIs(text + L"x"));
        std::string_view ascii;
        if (tokenizer.PeekAscii(ascii)) {
            // Bytes are widened one by one, which gives the decoded text only for ASCII; a token
            // offered as bytes although it holds other characters fails here.
            EXPECT_EQ(std::wstring(ascii.begin(), ascii.end()), text);
        }
        const std::wstring token = tokenizer.Next();
        // The offset is asked for after Next, when the following token has been read ahead, as in
        // the reference.
        reads.push_back({token, tokenizer.GetReadOffset()});
    }
    // Separators and comments behind the last token count as read too, also in content that has no
    // token at all.
    EXPECT_EQ(tokenizer.GetReadOffset(), bytes.size());
    return reads;
}

std::string Utf8(const std::wstring& text)
{
    std::string out;
    Ky::ConvertUnicode2UTF8(text, out);
    return out;
}

std::vector<std::filesystem::path> Inputs()
{
    std::vector<std::filesystem::path> inputs;
    for (const char* folder : {"core/exchange/tests/vrml", "core/exchange/tests/vrml-dumps"})
        for (const auto& entry : std::filesystem::directory_iterator(KyTest::SourceDir() / folder))
            if (entry.path().extension() == ".wrl") inputs.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same sequence of inputs on each run.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(VrmlTokenStream, MatchesTheCharacterByCharacterReading)
{
    // The text with NUL bytes carries its length, 15, since a plain literal would end at the first
    // NUL. In the overlong case C0 A0 decodes to a space and C0 A3 to a number sign, so the tokens
    // are "x" and "y" and the "z" falls into a comment.
    std::vector<std::string> texts = {
        "",
        "a",
        "[1 2]{}",
        "\"unclosed \\\" string",
        "\"esc\\\\aped\\\"\"tail",
        "\xC1\x9B 1 \xC1\x9D",  // brackets spelt as overlong sequences
        "x\xC0\xA0y\xC0\xA3z",  // an overlong space and number sign inside a word
        "# \xC3\n comment eats the line feed\nnext",
        "\x80\xBF\xFE\xFF word\xE6\x9C",
        "1.5\xC3\xA9 -2\xE2\x80\x8B",
        std::string("nul\0inside 1\0 2", 15),
        "\f\v 3\v",
        "\"\xE6\x9C\xA8\xE7\x9B\xAE.png\" \"\xF0\x9F\x98\x80\"",
        "\xFC\x84\x80\x80\x80\x80 \xF8\x88\x80\x80\x80",
    };
    for (const auto& input : Inputs()) texts.push_back(VrmlTest::ReadFile(input));
    // Random content drawn mostly from the bytes that matter to the tokenizer.
    static const char kBytes[] =
        "{}[]\"\\#, \t\r\n.-+0123456789eExaZ\0\x7F"
        "\x80\xBF\xC0\xC1\xC3\xDF\xE0\xE6\xEF\xF0\xF7\xF8\xFB\xFC\xFD\xFE\xFF\x9B\x9D\xA3";
    // The explicit size keeps the NUL inside the list and leaves out the one that ends the
    // literal.
    const std::string alphabet(kBytes, sizeof(kBytes) - 1);
    // With a fixed seed and plain remainders the same 3000 texts, 0 to 39 bytes long, come up in
    // each run, so a failure can be repeated.
    std::mt19937 random(57);
    for (int k = 0; k < 3000; ++k) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        texts.push_back(std::move(text));
    }
    for (const auto& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const auto expected = ReferenceReads(text);
        const auto actual = TokenizerReads(text);
        // Must hold before the loop, which indexes both lists by the size of one.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            EXPECT_EQ(Utf8(actual[k].token), Utf8(expected[k].token)) << "token " << k;
            EXPECT_EQ(actual[k].offset, expected[k].offset) << "token " << k;
        }
    }
}

// Numbers read from a token's bytes and from its decoded text (a character beyond ASCII after the number) agree,
// as floats and as integers.
TEST(VrmlTokenStream, NumbersAgreeFromBytesAndFromText)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string token;
        double real;
        int integer;
    };
    // The two columns differ where the readings do: "0x1p3" is 1 times 2 to the power 3, or 8, as
    // a real, while the integer reading is decimal and stops at the x with 0. Integers out of
    // range are held at the limits of int, and a NUL ends the number.
    const Case cases[] = {
        {"1.5", 1.5, 1},
        {std::string("1\0e5", 4), 1, 1},
        {std::string("0x\0", 3), 0, 0},
        {std::string("0x1\0f", 5), 1, 0},
        {"0x1p3", 8, 0},
        {"-0x10", -16, 0},
        {"0X1.8", 1.5, 0},
        {"1e999", inf, 1},
        {"-1e999", -inf, -1},
        {"1e-400", 0, 1},
        {"+.5", 0.5, 0},
        {"5.", 5, 5},
        {"abc", 0, 0},
        {"0x", 0, 0},
        {"-", 0, 0},
        {"+-1", 0, 0},
        {"--5", 0, 0},
        {"+-5", 0, 0},
        {"-+5", 0, 0},
        {"\v2", 2, 2},
        {"2.5x", 2.5, 2},
        {"1e", 1, 1},
        {"0x+1", 0, 0},
        {"99999999999", 99999999999.0, 2147483647},
        {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    std::string plain, decoded;
    for (const auto& c : cases) {
        plain += c.token + " ";
        // C3 A9 is one character, E9, that cannot continue a number. It makes the token non-ASCII
        // and must leave the value unchanged.
        decoded += c.token + "\xC3\xA9 ";
    }
    KyTest::TempDir tmp;
    for (const std::string& list : {plain, decoded}) {
        SCOPED_TRACE(::testing::PrintToString(list));
        VRMLImporter importer;
        ASSERT_TRUE(VrmlTest::ImportText(
            importer, tmp.Path(),
            "ElevationGrid { height [ " + list + "] }\nIndexedFaceSet { coordIndex [ " + list + "] }\n"))
            << importer.GetErrLog();
        std::vector<double> reals;
        std::vector<int> integers;
        // The root nodes stand in the order of the text: the grid is 0 and the face set 1.
        GetFieldValue(&importer, importer.GetRootNode().at(0), L"height", reals);
        GetFieldValue(&importer, importer.GetRootNode().at(1), L"coordIndex", integers);
        ASSERT_EQ(reals.size(), std::size(cases));
        ASSERT_EQ(integers.size(), std::size(cases));
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            // Compared exactly as doubles: 99999999999 has no exact float form, so a value
            // narrowed to float on the way would fail.
            EXPECT_EQ(reals[k], cases[k].real) << ::testing::PrintToString(cases[k].token);
            EXPECT_EQ(integers[k], cases[k].integer) << ::testing::PrintToString(cases[k].token);
        }
    }
}

// Each fixture's import (result, log and the node tree with numbers at full precision) as its kept dump.
TEST(VrmlTokenStream, FixturesParseAsTheirDumps)
{
    const auto dumps = KyTest::SourceDir() / "core/exchange/tests/vrml-dumps";
    const auto written = std::filesystem::temp_directory_path() / "vrml-dumps-actual";
    size_t inputs = 0;
    for (const auto& input : Inputs()) {
        SCOPED_TRACE(input.string());
        ++inputs;
        VRMLImporter importer;
        VrmlTest::CountingObserver observer;
        // The result is recorded in the dump and not asserted, so a fixture whose import fails can
        // be kept as well.
        const bool read = importer.Import(input.string().c_str(), observer);
        std::wostringstream dump;
        // 17 significant digits are enough to tell any two different doubles apart.
        dump.precision(17);
        dump << L"read: " << read << L"\nlog: " << importer.GetErrLog() << L"\nvalues: " << importer.GetParsedCount()
             << L"\nprogress: " << observer.calls << L" " << observer.last.first << L"/" << observer.last.second
             << L"\n";
        importer.Print(dump);
        const std::string actual = Utf8(dump.str());
        // The dump is found by the stem alone, so fixtures in the two folders need different
        // names.
        const auto kept = dumps / (input.stem().string() + ".txt");
        // A missing dump reads as empty and so differs: a new fixture fails at first and leaves
        // its reading in the temporary folder. The loop goes on, so one run reports all the
        // differences.
        if (VrmlTest::ReadFile(kept) != actual) {
            std::filesystem::create_directories(written);
            VrmlTest::WriteFile(written / kept.filename(), actual);
            ADD_FAILURE() << "differs from " << kept << "; this reading is in " << (written / kept.filename());
        }
    }
    // Keeps the test from passing when the folders hold few or no fixtures.
    EXPECT_GE(inputs, 12u);
}

}  // namespace
