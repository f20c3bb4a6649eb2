// The VRML reader's field values: each number and string is announced to the progress observer, then converted in
// the "C" locale (a full stop is the decimal point whatever the process's locale).
#include <locale.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "VRMLTokenizer.h"
#include "kyexchange/VRMLImporter.h"

namespace Ky::VRMLImporterNS {

using namespace std::string_view_literals;

namespace {

// There is one value for each way of loading, not for each type name: SFTime shares SFFloat, as
// both are read as one double.
enum class FieldType {
    SFBool,
    SFInt32,
    SFFloat,
    SFString,
    SFVec2f,
    SFVec3f,
    SFColor,
    SFRotation,
    SFImage,
    SFNode,
    MFInt32,
    MFFloat,
    MFString,
    MFVec2f,
    MFVec3f,
    MFColor,
    MFRotation,
    MFNode
};

// The table is built on the first call and shared afterwards. A new field type needs an entry here
// and a case in LoadFieldValue.
const std::map<std::wstring, FieldType>& FieldTypes()
{
    static const std::map<std::wstring, FieldType> types = {
        {L"SFBool", FieldType::SFBool},   {L"SFInt32", FieldType::SFInt32},   {L"SFFloat", FieldType::SFFloat},
        {L"SFTime", FieldType::SFFloat},  {L"SFString", FieldType::SFString}, {L"SFVec2f", FieldType::SFVec2f},
        {L"SFVec3f", FieldType::SFVec3f}, {L"SFColor", FieldType::SFColor},   {L"SFRotation", FieldType::SFRotation},
        {L"SFImage", FieldType::SFImage}, {L"SFNode", FieldType::SFNode},     {L"MFInt32", FieldType::MFInt32},
        {L"MFFloat", FieldType::MFFloat}, {L"MFString", FieldType::MFString}, {L"MFVec2f", FieldType::MFVec2f},
        {L"MFVec3f", FieldType::MFVec3f}, {L"MFColor", FieldType::MFColor},   {L"MFRotation", FieldType::MFRotation},
        {L"MFNode", FieldType::MFNode},
    };
    return types;
}

// Covers the space and the codes 9 to 13, which are the blanks of the "C" locale; isspace would
// follow the process's locale instead.
bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The longest leading number of the text, as wcstod reads it in the "C" locale; 0 when there is none. A NUL
// ends the text: neither conversion reads past one, and "0x" followed by one is 0 either way.
double ParseVRMLDouble(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size() && IsCSpace(text[k])) ++k;
    text.remove_prefix(k);
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // One sign only: "--5" and "+-5" hold no number (the conversion below would take a second minus).
    if (p != end && (*p == '+' || *p == '-')) return 0.0;
    double value = 0.0;
    std::from_chars_result result{};
    // The conversion takes no 0x prefix, so it is stepped over: 0x1F gives 31. It would accept a
    // minus after the prefix, though, so 0x-5 is sent to the other branch, which reads just the
    // leading 0. The length test sends a bare 0x the same way.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != '+' && p[2] != '-') {
        result = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument) value = 0.0;
    } else {
        result = std::from_chars(p, end, value);
        if (result.ec == std::errc::invalid_argument) value = 0.0;
    }
    // On overflow and underflow alike from_chars leaves value unchanged, so the two cannot be told
    // apart here. strtod_l settles it: 1e999 becomes infinity and 1e-999 becomes 0. The string
    // copy supplies the terminating NUL it needs, and the locale object is created once and kept.
    if (result.ec == std::errc::result_out_of_range) {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        value = std::abs(strtod_l(std::string(p, end).c_str(), nullptr, cLocale));
    }
    return negative ? -value : value;
}

// Optional sign and decimal digits, as wcstol in base 10, clamped to 32 bits.
int ParseVRMLInt(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size() && IsCSpace(text[k])) ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
    long long value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        value = value * 10 + (text[k] - '0');
        // The cap keeps the next multiplication by ten within long long however many digits
        // follow. It lies beyond the int range, so the final clamp still takes effect: 99999999999
        // gives 2147483647, and with a minus sign -2147483648.
        if (value > 1LL << 32) value = 1LL << 32;
    }
    if (negative) value = -value;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The front token as a number: from its bytes when they are its characters, else from the leading ASCII
// characters of its text (nothing beyond them can belong to a number).
template <class Parse>
auto ParseFront(VRMLTokenizer& tokenizer, Parse parse)
{
    // The front token is only looked at, not consumed. Callers convert first and skip afterwards,
    // because the view refers to bytes reached through the tokenizer.
    std::string_view bytes;
    if (tokenizer.PeekAscii(bytes)) return parse(bytes);
    const std::wstring& text = tokenizer.PeekRef();
    std::string narrow;
    for (std::size_t k = 0; k < text.size() && text[k] > 0 && text[k] < 128; ++k)
        narrow.push_back(static_cast<char>(text[k]));
    return parse(std::string_view(narrow));
}

}  // namespace

// Called once the token has been taken, so the value is already converted when progress is
// reported. An observer that answers false stops the load by an exception, which spares every
// loader a return code; vectors being filled may then hold only part of their elements.
void VRMLImporter::Announce(VRMLTokenizer& tokenizer)
{
    ++m_parsedCount;
    if (m_observer && !m_observer->OnProgress({tokenizer.GetReadOffset(), tokenizer.GetDataSize()}))
        throw cancel_exception();
}

// Numbers are converted from the token's bytes in the content and their tokens skipped: nothing is allocated.
double VRMLImporter::LoadSFFloat(VRMLTokenizer& tokenizer)
{
    // Text that holds no number gives 0, and its token is consumed like any other.
    const double value = ParseFront(tokenizer, [](std::string_view text) { return ParseVRMLDouble(text); });
    tokenizer.Skip();
    Announce(tokenizer);
    return value;
}

int VRMLImporter::LoadSFInt32(VRMLTokenizer& tokenizer)
{
    const int value = ParseFront(tokenizer, [](std::string_view text) { return ParseVRMLInt(text); });
    tokenizer.Skip();
    Announce(tokenizer);
    return value;
}

std::wstring VRMLImporter::LoadSFString(VRMLTokenizer& tokenizer)
{
    std::wstring token = tokenizer.Next();
    Announce(tokenizer);
    return token;
}

// Each read consumes a token, so the reads must stay separate statements in this order; as
// arguments of one call their order would be unspecified. The components are stored as read,
// without clamping to 0 to 1.
void VRMLImporter::LoadSFColor(VRMLTokenizer& tokenizer, SFColor& value)
{
    value.r = LoadSFFloat(tokenizer);
    value.g = LoadSFFloat(tokenizer);
    value.b = LoadSFFloat(tokenizer);
}

void VRMLImporter::LoadSFVec3f(VRMLTokenizer& tokenizer, SFVec3f& value)
{
    value.x = LoadSFFloat(tokenizer);
    value.y = LoadSFFloat(tokenizer);
    value.z = LoadSFFloat(tokenizer);
}

// The axis comes first and the angle, in radians by the VRML standard, comes last. The axis is not
// normalised here.
void VRMLImporter::LoadSFRotation(VRMLTokenizer& tokenizer, SFRotation& value)
{
    value.x = LoadSFFloat(tokenizer);
    value.y = LoadSFFloat(tokenizer);
    value.z = LoadSFFloat(tokenizer);
    value.angle = LoadSFFloat(tokenizer);
}

void VRMLImporter::LoadSFVec2f(VRMLTokenizer& tokenizer, SFVec2f& value)
{
    value.x = LoadSFFloat(tokenizer);
    value.y = LoadSFFloat(tokenizer);
}

void VRMLImporter::LoadSFNode(VRMLTokenizer& tokenizer, NodePtr& value)
{
    if (!LoadNodeDeclaration(tokenizer, value)) throw invalid_SFNode_value{tokenizer.Peek()};
}

// VRML lets a list of one element go without brackets, so when there is no opening bracket exactly
// one element is read. Otherwise readOne runs until the closing bracket is in front, and [ ] adds
// nothing. The bracket is looked for only between elements, so readOne must consume one whole
// element each time. Elements are appended; the vector is not cleared first.
template <class T, class ReadOne>
void VRMLImporter::LoadList(VRMLTokenizer& tokenizer, std::vector<T>& values, ReadOne readOne)
{
    if (!tokenizer.PeekIs(L"["sv)) {
        values.push_back(readOne());
        return;
    }
    tokenizer.Skip();
    while (!tokenizer.PeekIs(L"]"sv)) values.push_back(readOne());
    tokenizer.Skip();
}

void VRMLImporter::LoadMFFloat(VRMLTokenizer& tokenizer, std::vector<double>& values)
{
    LoadList(tokenizer, values, [&] { return LoadSFFloat(tokenizer); });
}

void VRMLImporter::LoadMFInt32(VRMLTokenizer& tokenizer, std::vector<int>& values)
{
    LoadList(tokenizer, values, [&] { return LoadSFInt32(tokenizer); });
}

void VRMLImporter::LoadMFString(VRMLTokenizer& tokenizer, std::vector<std::wstring>& values)
{
    LoadList(tokenizer, values, [&] { return LoadSFString(tokenizer); });
}

void VRMLImporter::LoadMFVec2f(VRMLTokenizer& tokenizer, std::vector<SFVec2f>& values)
{
    LoadList(tokenizer, values, [&] {
        SFVec2f v;
        LoadSFVec2f(tokenizer, v);
        return v;
    });
}

// Three numbers make one element: six numbers in brackets give two vectors, so the count must be a
// multiple of three.
void VRMLImporter::LoadMFVec3f(VRMLTokenizer& tokenizer, std::vector<SFVec3f>& values)
{
    LoadList(tokenizer, values, [&] {
        SFVec3f v;
        LoadSFVec3f(tokenizer, v);
        return v;
    });
}

void VRMLImporter::LoadMFColor(VRMLTokenizer& tokenizer, std::vector<SFColor>& values)
{
    LoadList(tokenizer, values, [&] {
        SFColor v;
        LoadSFColor(tokenizer, v);
        return v;
    });
}

void VRMLImporter::LoadMFRotation(VRMLTokenizer& tokenizer, std::vector<SFRotation>& values)
{
    LoadList(tokenizer, values, [&] {
        SFRotation v;
        LoadSFRotation(tokenizer, v);
        return v;
    });
}

void VRMLImporter::LoadMFNode(VRMLTokenizer& tokenizer, std::vector<NodePtr>& values)
{
    LoadList(tokenizer, values, [&] {
        NodePtr node;
        if (!LoadNodeDeclaration(tokenizer, node)) throw invalid_SFNode_value{tokenizer.Peek()};
        return node;
    });
}

// Width, height and the component count come first, then one integer for each pixel. Only the
// pixels reach values: 2 2 1 0 255 255 0 yields the four numbers 0, 255, 255 and 0.
void VRMLImporter::LoadSFImage(VRMLTokenizer& tokenizer, std::vector<int>& values)
{
    const int width = LoadSFInt32(tokenizer);
    const int height = LoadSFInt32(tokenizer);
    LoadSFInt32(tokenizer);
    // VRML uses a zero size for an empty image. Leaving here also keeps negative sizes away from
    // the unsigned casts below.
    if (width <= 0 || height <= 0) return;
    // Both factors are widened before multiplying: 65536 by 65536 is 4294967296, which an int
    // could not hold.
    const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Every pixel takes at least two bytes of the content (a digit and a separator).
    const std::uint64_t left = (tokenizer.GetDataSize() - tokenizer.GetReadOffset()) / 2 + 1;
    // The reservation is bounded by the content that remains, not just by the declared size: with
    // 100 bytes left, it asks for at most 51 elements.
    values.reserve(static_cast<std::size_t>(std::min(count, left)));
    for (std::uint64_t k = 0; k < count; ++k) values.push_back(LoadSFInt32(tokenizer));
}

// Loads a value whose type is known by name and stores it under an exact C++ type, which a later
// any_cast must match: double for SFFloat and SFTime, a vector of int for both SFImage and
// MFInt32. An unknown name throws before a token is consumed. The assignment comes after loading,
// so value keeps its former content if a loader throws.
void VRMLImporter::LoadFieldValue(const std::wstring& type, VRMLTokenizer& tokenizer, boost::any& value)
{
    const auto& types = FieldTypes();
    const auto found = types.find(type);
    if (found == types.end()) throw illegal_field_type{type};
    switch (found->second) {
        case FieldType::SFBool:
            // Any token other than TRUE in capitals counts as false.
            value = LoadSFString(tokenizer) == L"TRUE";
            return;
        case FieldType::SFInt32:
            value = LoadSFInt32(tokenizer);
            return;
        case FieldType::SFFloat:
            value = LoadSFFloat(tokenizer);
            return;
        case FieldType::SFString:
            value = LoadSFString(tokenizer);
            return;
        case FieldType::SFVec2f: {
            SFVec2f v;
            LoadSFVec2f(tokenizer, v);
            value = v;
            return;
        }
        case FieldType::SFVec3f: {
            SFVec3f v;
            LoadSFVec3f(tokenizer, v);
            value = v;
            return;
        }
        case FieldType::SFColor: {
            SFColor v;
            LoadSFColor(tokenizer, v);
            value = v;
            return;
        }
        case FieldType::SFRotation: {
            SFRotation v;
            LoadSFRotation(tokenizer, v);
            value = v;
            return;
        }
        case FieldType::SFImage: {
            std::vector<int> pixels;
            LoadSFImage(tokenizer, pixels);
            // Moving hands the pixel buffer over to the any instead of copying it; the list cases
            // below do the same.
            value = std::move(pixels);
            return;
        }
        case FieldType::SFNode: {
            NodePtr node;
            LoadSFNode(tokenizer, node);
            value = std::move(node);
            return;
        }
        case FieldType::MFInt32: {
            std::vector<int> v;
            LoadMFInt32(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFFloat: {
            std::vector<double> v;
            LoadMFFloat(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFString: {
            std::vector<std::wstring> v;
            LoadMFString(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFVec2f: {
            std::vector<SFVec2f> v;
            LoadMFVec2f(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFVec3f: {
            std::vector<SFVec3f> v;
            LoadMFVec3f(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFColor: {
            std::vector<SFColor> v;
            LoadMFColor(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFRotation: {
            std::vector<SFRotation> v;
            LoadMFRotation(tokenizer, v);
            value = std::move(v);
            return;
        }
        case FieldType::MFNode: {
            std::vector<NodePtr> v;
            LoadMFNode(tokenizer, v);
            value = std::move(v);
            return;
        }
    }
}

}  // namespace Ky::VRMLImporterNS
