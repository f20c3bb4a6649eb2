#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

#include "ArchiveFixtures.h"
#include "ThrownCause.h"

namespace {

// The graph of the format tests: three shapes, two sharing one material, one without.
std::unique_ptr<CArcDoc> MakeDoc()
{
    auto doc = std::make_unique<CArcDoc>();
    auto* m = new CArcMaterial;
    m->m_nColor = 0x00FF8040;
    for (int i = 0; i < 3; ++i) {
        auto* s = new CArcShape;
        s->m_dSize = 1.5 + i;
        s->m_name = static_cast<BYTE>('a' + i);
        s->SetMaterial(i < 2 ? m : nullptr);
        doc->m_shapes.push_back(s);
    }
    return doc;
}

std::vector<BYTE> DocBytes()
{
    Bytes e;
    e.newClass(1, "CArcDoc").d(3);                                                        // class 1, doc 2
    e.newClass(2, "CArcShape").f(1.5).newClass(1, "CArcMaterial").d(0x00FF8040).by('a');  // class 3, shape 4, class 5,
                                                                                          // material 6
    e.w(0x8003).f(2.5).w(6).by('b');                                                      // shape 7, the material again
    e.w(0x8003).f(3.5).w(0).by('c');                                                      // shape 8, no material
    return e.b;
}

std::vector<BYTE> Store(const CObject* root)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << root;
    }
    return Contents(file);
}

// Loads bytes through a full CArchive and returns the root.
template <typename T = CObject>
T* Load(const std::vector<BYTE>& bytes, const CRuntimeClass* cls = nullptr, int bufSize = 4096)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, bufSize);
    return static_cast<T*>(ar.ReadObject(cls));
}

template <typename F>
int ArchiveCause(F&& f)
{
    return ThrownCause<CArchiveException>(f);
}

int LoadCause(const std::vector<BYTE>& bytes, const CRuntimeClass* cls = nullptr)
{
    return ArchiveCause([&] { delete Load(bytes, cls); });
}

class ArchiveTest : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(CArcShape::s_live, 0);
        EXPECT_EQ(CArcMaterial::s_live, 0);
    }
};

}  // namespace

TEST_F(ArchiveTest, GraphIsStoredInMfcRecords)
{
    EXPECT_EQ(Store(MakeDoc().get()), DocBytes());
    EXPECT_EQ(Store(nullptr), (std::vector<BYTE>{0, 0}));
}

TEST_F(ArchiveTest, GraphReadsBackWithSharingAndSchema)
{
    std::unique_ptr<CArcDoc> doc(Load<CArcDoc>(DocBytes(), RUNTIME_CLASS(CArcDoc)));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->m_shapes.size(), 3u);
    const CArcShape* s0 = doc->m_shapes[0];
    EXPECT_EQ(s0->m_dSize, 1.5);
    ASSERT_NE(s0->m_pMaterial, nullptr);
    EXPECT_EQ(s0->m_pMaterial->m_nColor, 0x00FF8040);
    EXPECT_EQ(doc->m_shapes[1]->m_pMaterial, s0->m_pMaterial);
    EXPECT_EQ(doc->m_shapes[2]->m_pMaterial, nullptr);
    EXPECT_EQ(doc->m_shapes[2]->m_name, 'c');
    // The stored schema, once; then -1.
    EXPECT_EQ(s0->m_nLoadedSchema, 2u);
    EXPECT_EQ(s0->m_nSecondSchema, 0xFFFFFFFFu);
    EXPECT_EQ(doc->m_shapes[1]->m_nLoadedSchema, 2u);
    EXPECT_EQ(Store(doc.get()), DocBytes());
}

TEST_F(ArchiveTest, OlderSchemaOfAVersionableClassIsWhatTheObjectSees)
{
    Bytes e;
    e.newClass(1, "CArcShape").f(4.0).w(0);  // schema 1: no name field
    std::unique_ptr<CArcShape> s(Load<CArcShape>(e.b));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_nLoadedSchema, 1u);
    EXPECT_EQ(s->m_name, 0);
    EXPECT_EQ(s->m_dSize, 4.0);
}

TEST_F(ArchiveTest, EscapeAboveIndex32766)
{
    constexpr int kLeaves = 40000;
    std::vector<std::unique_ptr<CArcLeaf>> leaves;
    for (int i = 0; i < kLeaves; ++i) leaves.push_back(std::make_unique<CArcLeaf>());
    CArcMaterial late;
    CArcMaterial late2;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (const auto& l : leaves) ar << l.get();  // class 1, leaves 2 .. 40001
        ar << leaves[0].get() << leaves[kLeaves - 1].get();
        ar << &late << &late2;  // class 40002, objects 40003 and 40004
        ar << &late2;
    }
    const std::vector<BYTE> bytes = Contents(file);
    Bytes tail;
    tail.w(2).w(0x7FFF).d(kLeaves + 1);
    tail.newClass(1, "CArcMaterial").d(0).w(0x7FFF).d(0x80000000u | (kLeaves + 2)).d(0);
    tail.w(0x7FFF).d(kLeaves + 4);
    const size_t head = 14 + 2 * (kLeaves - 1);  // first leaf: new class record; the others: 0x8001
    ASSERT_EQ(bytes.size(), head + tail.b.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + head, bytes.end()), tail.b);
    EXPECT_EQ(bytes[head - 2], 0x01);
    EXPECT_EQ(bytes[head - 1], 0x80);

    CMemFile in(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    std::vector<std::unique_ptr<CObject>> read;
    for (int i = 0; i < kLeaves; ++i) read.emplace_back(ar.ReadObject(RUNTIME_CLASS(CArcLeaf)));
    EXPECT_EQ(ar.ReadObject(nullptr), read[0].get());
    EXPECT_EQ(ar.ReadObject(nullptr), read[kLeaves - 1].get());
    std::unique_ptr<CObject> m1(ar.ReadObject(RUNTIME_CLASS(CArcMaterial)));
    std::unique_ptr<CObject> m2(ar.ReadObject(RUNTIME_CLASS(CArcMaterial)));
    EXPECT_NE(m1, m2);
    EXPECT_EQ(ar.ReadObject(nullptr), m2.get());
}

TEST_F(ArchiveTest, EveryTruncationThrowsAndLeaksNothing)
{
    const std::vector<BYTE> full = DocBytes();
    for (size_t n = 0; n < full.size(); ++n) {
        const int cause = LoadCause(std::vector<BYTE>(full.begin(), full.begin() + static_cast<long>(n)));
        // Inside a class name the record is bad; elsewhere the file ends early.
        EXPECT_TRUE(cause == CArchiveException::endOfFile || cause == CArchiveException::badClass)
            << "length " << n << " cause " << cause;
    }
}

// An archive that holds the objects it reads takes over those whose reading failed, innermost first, once each.
class CKeepingArchive : public CArchive {
public:
    using CArchive::CArchive;
    std::vector<std::unique_ptr<CObject>> m_unread;

protected:
    void DeleteUnreadObject(CObject* pOb) override { m_unread.emplace_back(pOb); }
};

TEST_F(ArchiveTest, AnArchiveThatHoldsItsObjectsIsHandedWhatFailed)
{
    std::vector<BYTE> bytes = DocBytes();
    bytes.pop_back();  // the third shape ends early
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CKeepingArchive ar(&file, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), CArchiveException::endOfFile);
    ASSERT_EQ(ar.m_unread.size(), 2u);
    EXPECT_TRUE(ar.m_unread[0]->IsKindOf(RUNTIME_CLASS(CArcShape)));
    const auto* doc = dynamic_cast<const CArcDoc*>(ar.m_unread[1].get());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_shapes.size(), 2u);  // the whole ones stay the document's
}

TEST_F(ArchiveTest, EveryCorruptByteThrowsOrLoads)
{
    const std::vector<BYTE> full = DocBytes();
    for (size_t i = 0; i < full.size(); ++i)
        for (BYTE v : {BYTE(0x00), BYTE(0x7F), BYTE(0x80), BYTE(0xFF), static_cast<BYTE>(full[i] ^ 0x01)}) {
            std::vector<BYTE> bad = full;
            bad[i] = v;
            try {
                delete Load(bad);
            } catch (CArchiveException* e) {
                e->Delete();
            }
        }
}

TEST_F(ArchiveTest, LoadErrorsHaveMfcCauses)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const CRuntimeClass* asked;
        int cause;
    };
    const std::vector<Case> cases = {
        {"unknown class", Bytes().newClass(1, "CNoSuchClass").b, nullptr, CArchiveException::badClass},
        {"name too long", Bytes().newClass(1, std::string(64, 'A').c_str()).b, nullptr, CArchiveException::badClass},
        {"abstract class", Bytes().newClass(1, "CArcAbstract").b, nullptr, CArchiveException::badClass},
        {"wrong schema", Bytes().newClass(2, "CArcMaterial").d(0).b, nullptr, CArchiveException::badSchema},
        {"not the class asked for", Bytes().newClass(1, "CArcMaterial").d(0).b, RUNTIME_CLASS(CArcShape),
         CArchiveException::badClass},
        {"object index never given", Bytes().w(5).b, nullptr, CArchiveException::badIndex},
        {"big object index never given", Bytes().w(0x7FFF).d(70000).b, nullptr, CArchiveException::badIndex},
        {"class index never given", Bytes().w(0x8004).b, nullptr, CArchiveException::badIndex},
        {"class index zero", Bytes().w(0x8000).b, nullptr, CArchiveException::badIndex},
        {"class index of an object", Bytes().newClass(1, "CArcDoc").d(1).w(0x8002).b, nullptr,
         CArchiveException::badIndex},
        {"object index of a class", Bytes().newClass(1, "CArcDoc").d(1).w(1).b, nullptr, CArchiveException::badIndex},
        {"empty file", {}, nullptr, CArchiveException::endOfFile},
        {"shape without its size", Bytes().newClass(2, "CArcShape").d(7).b, nullptr, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadCause(c.bytes, c.asked), c.cause) << c.what;
}

TEST_F(ArchiveTest, WrongDirectionThrowsReadOnlyAndWriteOnly)
{
    CMemFile file;
    CArchive out(&file, CArchive::store);
    int x = 0;
    EXPECT_EQ(ArchiveCause([&] { out >> x; }), CArchiveException::writeOnly);
    EXPECT_EQ(ArchiveCause([&] { out.ReadObject(nullptr); }), CArchiveException::writeOnly);
    CArchive in(&file, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] { in << x; }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([&] { in.WriteObject(nullptr); }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([&] { in.Write(&x, 4); }), CArchiveException::readOnly);
    EXPECT_EQ(out.GetObjectSchema(), 0xFFFFFFFFu);
}

TEST_F(ArchiveTest, ValuesAtTheirWindowsWidths)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << BYTE(1) << WORD(2) << DWORD(3) << UINT(4) << LONG(-5) << LONGLONG(-6) << ULONGLONG(7) << int(-8)
           << short(-9) << char('x') << 1.25f << 2.5 << true << false;
    }
    EXPECT_EQ(file.GetLength(), 1u + 2 + 4 + 4 + 4 + 8 + 8 + 4 + 2 + 1 + 4 + 8 + 1 + 1);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    BYTE b;
    WORD w;
    DWORD d;
    UINT u;
    LONG l;
    LONGLONG ll;
    ULONGLONG ull;
    int i;
    short s;
    char c;
    float f;
    double db;
    bool t, fa;
    ar >> b >> w >> d >> u >> l >> ll >> ull >> i >> s >> c >> f >> db >> t >> fa;
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(d, 3u);
    EXPECT_EQ(u, 4u);
    EXPECT_EQ(l, -5);
    EXPECT_EQ(ll, -6);
    EXPECT_EQ(ull, 7u);
    EXPECT_EQ(i, -8);
    EXPECT_EQ(s, -9);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(db, 2.5);
    EXPECT_TRUE(t);
    EXPECT_FALSE(fa);
    EXPECT_EQ(ArchiveCause([&] { ar >> b; }), CArchiveException::endOfFile);
    // Read reports the end by a short count instead.
    EXPECT_EQ(ar.Read(&d, 4), 0u);
}

TEST_F(ArchiveTest, BufferArgumentsAndNoFlushOnDelete)
{
    std::vector<BYTE> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
    CMemFile file;
    BYTE buffer[128];
    {
        CArchive ar(&file, CArchive::store, sizeof buffer, buffer);
        for (BYTE v : data) ar << v;
        ar.Write(data.data(), 300);
    }
    ASSERT_EQ(file.GetLength(), 1300u);
    const std::vector<BYTE> stored = Contents(file);
    EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.begin() + 1000), data);
    CMemFile lost;
    {
        CArchive ar(&lost, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << DWORD(1);
    }
    EXPECT_EQ(lost.GetLength(), 0u);
    CMemFile kept;
    {
        CArchive ar(&kept, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << DWORD(1);
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
    }
    EXPECT_EQ(kept.GetLength(), 4u);
    CMemFile aborted;
    {
        CArchive ar(&aborted, CArchive::store);
        ar << DWORD(1);
        ar.Abort();
    }
    EXPECT_EQ(aborted.GetLength(), 0u);
}

TEST_F(ArchiveTest, LoadFlushSeeksBackOverTheUnreadBuffer)
{
    std::vector<BYTE> data(10, 0xAB);
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    WORD w;
    ar >> w;
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_FALSE(ar.IsBufferEmpty());
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_TRUE(ar.IsBufferEmpty());
    BYTE rest[16];
    EXPECT_EQ(ar.Read(rest, sizeof rest), 8u);
}

TEST_F(ArchiveTest, SmallBufferReadsLargeBlocks)
{
    std::vector<BYTE> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load, 16);
    BYTE first;
    ar >> first;
    std::vector<BYTE> rest(6000);
    EXPECT_EQ(ar.Read(rest.data(), 6000), 4999u);
    EXPECT_EQ(std::vector<BYTE>(rest.begin(), rest.begin() + 4999), std::vector<BYTE>(data.begin() + 1, data.end()));
}

TEST_F(ArchiveTest, ClassRecordsAndMappedObjects)
{
    CArcDoc doc;
    CArcLeaf leaf;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.MapObject(&doc);                       // index 1
        ar.WriteClass(RUNTIME_CLASS(CArcShape));  // index 2
        ar.WriteClass(RUNTIME_CLASS(CArcShape));
        ar << &doc << &leaf;
    }
    Bytes e;
    e.w(0xFFFF).w(2).name("CArcShape").w(0x8002).w(1).newClass(1, "CArcLeaf");
    EXPECT_EQ(Contents(file), e.b);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CArcDoc other;
    ar.MapObject(&other);
    EXPECT_EQ(ar.ReadClass(RUNTIME_CLASS(CObject)), RUNTIME_CLASS(CArcShape));
    EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CArcShape));
    EXPECT_EQ(ar.GetObjectSchema(), 2u);
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CArcDoc)), &other);
    std::unique_ptr<CObject> l(ar.ReadObject(nullptr));
    EXPECT_TRUE(l->IsKindOf(RUNTIME_CLASS(CArcLeaf)));
}

TEST_F(ArchiveTest, ClassOfAnotherLibraryLoadsByName)
{
    void* lib = dlopen(KY_AFX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    {
        std::unique_ptr<CObject> o(Load(Bytes().newClass(3, "CPluginShape").b));
        ASSERT_TRUE(o);
        EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "CPluginShape");
    }
    dlclose(lib);
    EXPECT_EQ(LoadCause(Bytes().newClass(3, "CPluginShape").b), CArchiveException::badClass);
}

TEST_F(ArchiveTest, StringsInMfcForm)
{
    CMemFile file;
    const CString longText(L'x', 300);
    {
        CArchive ar(&file, CArchive::store);
        ar << CString(L"2010") << CStringA("2010") << longText << CString(L"\x65E5\xD55C") << CString();
    }
    Bytes e;
    e.by(0xFF).w(0xFFFE).by(4).raw("2\0000\0001\0000\0", 8);
    e.by(4).raw("2010", 4);
    e.by(0xFF).w(0xFFFE).by(0xFF).w(300);
    for (int i = 0; i < 300; ++i) e.w(L'x');
    e.by(0xFF).w(0xFFFE).by(2).w(0x65E5).w(0xD55C);
    e.by(0xFF).w(0xFFFE).by(0);
    EXPECT_EQ(Contents(file), e.b);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString a, c, d, empty;
    CStringA b;
    ar >> a >> b >> c >> d >> empty;
    EXPECT_EQ(a, L"2010");
    EXPECT_STREQ(b.GetString(), "2010");
    EXPECT_EQ(c, longText);
    EXPECT_EQ(d, L"\x65E5\xD55C");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ArchiveTest, StringLengthBeyondTheFileThrowsWithoutReservingIt)
{
    for (const std::vector<BYTE>& bytes :
         {Bytes().by(0xFF).w(0xFFFE).by(0xFF).w(0xFFFF).d(0xFFFFFFF0u).w('a').b,
          Bytes().by(0xFF).w(0xFFFF).d(0xFFFFFFFF).raw("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8).b,
          Bytes().by(10).raw("abc", 3).b, Bytes().by(0xFF).b}) {
        CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CString s;
        EXPECT_EQ(ArchiveCause([&] { ar >> s; }), CArchiveException::endOfFile);
    }
}

TEST_F(ArchiveTest, NestingDeeperThanTheStackThrowsInsteadOfOverflowing)
{
    Bytes e;
    e.newClass(1, "CArcNest");
    for (int i = 0; i < 400000; ++i) e.w(0x8001);
    e.w(0);
    const std::vector<BYTE> bytes = e.b;
    // On a thread with a small stack, so that the limit is met quickly.
    int cause = -2;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    struct Job {
        const std::vector<BYTE>* bytes;
        int* cause;
    } job{&bytes, &cause};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      *j->cause = LoadCause(*j->bytes);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(cause, CArchiveException::genericException);
    // A shallow chain still loads.
    Bytes shallow;
    shallow.newClass(1, "CArcNest").w(0x8001).w(0x8001).w(0);
    std::unique_ptr<CArcNest> n(Load<CArcNest>(shallow.b));
    ASSERT_TRUE(n && n->m_pChild && n->m_pChild->m_pChild);
    EXPECT_EQ(n->m_pChild->m_pChild->m_pChild, nullptr);
}

TEST_F(ArchiveTest, FlushLetsOthersUseTheFileInBetween)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << 1.0;
        ar.Flush();
        ar.GetFile()->Write("RAWBYTES", 8);
        ar << 2.0;
    }
    EXPECT_EQ(file.GetLength(), 24u);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    double a, b;
    ar >> a;
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 8u);
    char raw[8];
    ASSERT_EQ(ar.GetFile()->Read(raw, 8), 8u);
    EXPECT_EQ(std::string(raw, 8), "RAWBYTES");
    ar >> b;
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
}
