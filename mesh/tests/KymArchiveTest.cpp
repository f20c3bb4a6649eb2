#include "ArchiveFixture.h"
#include "KymArchiveOperators.h"
#include "KymOpenNurbsBinaryArchive.h"

namespace {

using namespace KyMeshTest;
using namespace Ky;  // the archive operators live beside the model classes

struct Datum {
    std::uint32_t value = 0;
};

struct DatumCodec {
    static void Store(Ky::KymArchive& ar, const Datum& d) { ar << static_cast<DWORD>(d.value); }
    static void Load(Ky::KymArchive& ar, Datum& d)
    {
        DWORD v = 0;
        ar >> v;
        d.value = v;
    }
};

using SharedRecordTest = ArchiveTest;

TEST_F(SharedRecordTest, ADatumStoredTwiceIsWrittenOnceAndNullUsesNoNumber)
{
    auto shared = std::make_shared<Datum>(Datum{0xAABBCCDD});
    std::shared_ptr<Datum> none;
    auto other = std::make_shared<Datum>(Datum{7});
    const Bytes bytes = Store([&](Ky::KymArchive& ar) {
        Ky::SerializeSharedPtr<DatumCodec>(ar, shared);
        Ky::SerializeSharedPtr<DatumCodec>(ar, none);
        Ky::SerializeSharedPtr<DatumCodec>(ar, shared);
        Ky::SerializeSharedPtr<DatumCodec>(ar, other);
    });
    Bytes expected;
    Put(expected, 1, 1);
    Put(expected, 1);
    Put(expected, 0xAABBCCDD, 4);
    Put(expected, 0, 1);
    Put(expected, 1, 1);
    Put(expected, 1);
    Put(expected, 1, 1);
    Put(expected, 2);
    Put(expected, 7, 4);
    EXPECT_EQ(bytes, expected);

    std::shared_ptr<Datum> a, b, c, d;
    Load(bytes, [&](Ky::KymArchive& ar) {
        for (auto* p : {&a, &b, &c, &d}) Ky::SerializeSharedPtr<DatumCodec>(ar, *p);
    });
    ASSERT_TRUE(a && c && d);
    EXPECT_FALSE(b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a->value, 0xAABBCCDDu);
    EXPECT_EQ(d->value, 7u);
}

TEST_F(SharedRecordTest, AnyPresenceByteButOneIsNullAndAnyFirstNumberStartsADatum)
{
    Bytes bytes;
    Put(bytes, 2, 1);  // not 1: null, nothing more read
    Put(bytes, 1, 1);
    Put(bytes, 5);  // number 5 met first
    Put(bytes, 42, 4);
    Put(bytes, 1, 1);
    Put(bytes, 5);
    std::shared_ptr<Datum> a = std::make_shared<Datum>(), b, c;
    Load(bytes, [&](Ky::KymArchive& ar) {
        for (auto* p : {&a, &b, &c}) Ky::SerializeSharedPtr<DatumCodec>(ar, *p);
    });
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->value, 42u);
    EXPECT_EQ(b, c);
}

class StopAfter : public Ky::KywSerializeObserver {
public:
    explicit StopAfter(int calls) : m_calls(calls) {}
    int m_progress = 0;
    unsigned long long m_length = 0;

protected:
    bool OnIsExistStopRequest() override { return m_calls-- <= 0; }
    void OnProgress(unsigned long long, unsigned long long length) override
    {
        ++m_progress;
        m_length = length;
    }

private:
    int m_calls;
};

TEST_F(SharedRecordTest, ObserverReportsProgressAndStopsWithAUserException)
{
    const Bytes bytes = Store([](Ky::KymArchive& ar) {
        StopAfter observer(0);
        ar.SetObserver(&observer);
        ar.CommunicateToObserver();  // storing: nothing is asked
        EXPECT_EQ(observer.m_progress, 0);
        EXPECT_EQ(ar.GetKymObjectSchema(), 0xFFFFFFFFu);
        EXPECT_EQ(ar.GetKymObjectSchema(), 0xFFFFFFFFu);
        ar << static_cast<DWORD>(1);
    });
    StopAfter observer(1);
    bool stopped = false;
    Load(bytes, [&](Ky::KymArchive& ar) {
        ar.SetObserver(&observer);
        ar.CommunicateToObserver();
        try {
            ar.CommunicateToObserver();
        } catch (CUserException* e) {
            e->Delete();
            stopped = true;
        }
    });
    EXPECT_EQ(observer.m_progress, 1);
    EXPECT_EQ(observer.m_length, 4u);
    EXPECT_TRUE(stopped);
}

using OperatorsTest = ArchiveTest;

TEST_F(OperatorsTest, WideStringsAreLengthAndUtf16Units)
{
    const std::wstring text = L"a\u65E5\U0001F600";  // one BMP, one CJK, one astral character
    const Bytes bytes = Store([&](Ky::KymArchive& ar) { ar << std::wstring(L"abc") << std::wstring() << text; });
    Bytes expected;
    Put(expected, 3);
    for (char c : {'a', 'b', 'c'}) Put(expected, static_cast<std::uint8_t>(c), 2);
    Put(expected, 0);
    Put(expected, 4);
    for (unsigned u : {0x61u, 0x65E5u, 0xD83Du, 0xDE00u}) Put(expected, u, 2);
    EXPECT_EQ(bytes, expected);
    std::wstring a, b, c;
    Load(bytes, [&](Ky::KymArchive& ar) { ar >> a >> b >> c; });
    EXPECT_EQ(a, L"abc");
    EXPECT_EQ(b, L"");
    EXPECT_EQ(c, text);
}

TEST_F(OperatorsTest, OpenNurbsValuesInterleaveWithArchiveValues)
{
    ON_Xform xform(1);
    xform.m_xform[0][3] = 5;
    const ON_Color color(1, 2, 3, 4);
    const ON_2dPoint point(0.25, -8);
    const Bytes bytes = Store([&](Ky::KymArchive& ar) { ar << 1.5 << xform << color << point << 2.5; });
    double before = 0, after = 0;
    ON_Xform x;
    ON_Color c;
    ON_2dPoint p;
    Load(bytes, [&](Ky::KymArchive& ar) { ar >> before >> x >> c >> p >> after; });
    EXPECT_EQ(before, 1.5);
    EXPECT_EQ(after, 2.5);
    EXPECT_EQ(x.m_xform[0][3], 5);
    EXPECT_EQ(x.m_xform[1][1], 1);
    EXPECT_EQ(c, color);
    EXPECT_EQ(p, point);
}

TEST_F(OperatorsTest, ATruncatedValueThrowsInsteadOfKeepingAPartialOne)
{
    const Bytes bytes = Store([&](Ky::KymArchive& ar) { ar << ON_Xform(1); });
    const Bytes truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_TRUE(ThrowsArchiveException([&] {
        Load(truncated, [&](Ky::KymArchive& ar) {
            ON_Xform x;
            ar >> x;
        });
    }));
}

TEST_F(OperatorsTest, EmptyCurveIsRefusedBeforeAnythingIsWritten)
{
    const Bytes bytes = Store([&](Ky::KymArchive& ar) {
        std::shared_ptr<ON_Curve> curve;
        EXPECT_TRUE(ThrowsArchiveException([&] { ar& curve; }));
    });
    EXPECT_TRUE(bytes.empty());
}

TEST_F(OperatorsTest, EmptyMaterialStoresAsTheDefaultMaterial)
{
    std::shared_ptr<ON_Material> none;
    auto named = std::make_shared<ON_Material>();
    named->m_material_name = L"steel";
    const Bytes bytes = Store([&](Ky::KymArchive& ar) { ar& none& named; });
    std::shared_ptr<ON_Material> a, b = std::make_shared<ON_Material>();
    Load(bytes, [&](Ky::KymArchive& ar) { ar& a& b; });
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Compare(ON_Material()), 0);
    EXPECT_TRUE(b->m_material_name == L"steel");
}

}  // namespace

namespace {

using AdapterTest = ArchiveTest;

TEST_F(AdapterTest, SeeksCountFromTheAdaptersStartAndRefuseToStandBeforeIt)
{
    const Bytes bytes = Store([](Ky::KymArchive& ar) {
        ar << static_cast<DWORD>(0xDEADBEEF);
        Ky::KymOpenNurbsBinaryArchive on(ar);
        EXPECT_EQ(on.CurrentPosition(), 0u);
        const int value = 7;
        on.Write(sizeof value, &value);
        EXPECT_EQ(on.CurrentPosition(), 4u);
        EXPECT_TRUE(on.SeekFromStart(0));
        EXPECT_EQ(on.CurrentPosition(), 0u);
        EXPECT_TRUE(on.SeekFromCurrentPosition(-4));  // now before the adapter's region
        EXPECT_THROW(on.CurrentPosition(), std::runtime_error);
        EXPECT_TRUE(on.SeekFromStart(4));
    });
    EXPECT_EQ(bytes.size(), 8u);
}

TEST_F(AdapterTest, CurveRecordsAreNotSharedAndLoadAsTheStoredClass)
{
    auto curve = std::make_shared<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3));
    std::shared_ptr<ON_Curve> held = curve;
    const Bytes once = Store([&](Ky::KymArchive& ar) { ar& held; });
    const Bytes twice = Store([&](Ky::KymArchive& ar) { ar& held& held; });
    EXPECT_EQ(twice.size(), 2 * once.size());
    std::shared_ptr<ON_Curve> a, b;
    Load(twice, [&](Ky::KymArchive& ar) { ar& a& b; });
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    ASSERT_TRUE(ON_LineCurve::Cast(a.get()));
    EXPECT_EQ(a->PointAtEnd(), ON_3dPoint(1, 2, 3));
}

}  // namespace
