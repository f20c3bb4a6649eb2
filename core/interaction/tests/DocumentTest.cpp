// The document: initialising, saving through a temporary file, reopening, loading failures and 3dm import.
#include <gtest/gtest.h>

#include <kyinteraction/KywSerializeThread.h>
#include <kymodel/KymUserObject.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "DocumentFixtures.h"
#include "kytest/QtTest.h"
#include "kytest/TempDir.h"
#include "kytest/TestData.h"

using namespace Ky;
using namespace KyTest;
using boost::intrusive_ptr;
namespace fs = std::filesystem;

// Objects that note when their loading is finished, to see the order of the finishing walk (outside the
// anonymous namespace: the class registry knows them by name).
namespace DocumentTestClasses {

// Filled by the OnFinishDeserialize overrides below and compared by address alone. It is global,
// so a test clears it just before the load it wants to observe.
std::vector<const KymObject*> g_finished;

class FinishNotingInstance : public KymInstance {
    DECLARE_SERIAL(FinishNotingInstance)
protected:
    void OnFinishDeserialize() override
    {
        // Noted before the base class runs, so the entry keeps its place even if the base call
        // leads to further objects being finished.
        g_finished.push_back(this);
        KymInstance::OnFinishDeserialize();
    }
};
// The macro registers the class by name, so that a loading archive can create it. Schema 16 goes
// into the class record, and VERSIONABLE_SCHEMA leaves a differing stored schema to Serialize
// instead of having the archive reject it.
IMPLEMENT_SERIAL(FinishNotingInstance, KymInstance, VERSIONABLE_SCHEMA | 16)

class FinishNotingAssembly : public KymAssembly {
    DECLARE_SERIAL(FinishNotingAssembly)
protected:
    void OnFinishDeserialize() override
    {
        g_finished.push_back(this);
        KymAssembly::OnFinishDeserialize();
    }
};
IMPLEMENT_SERIAL(FinishNotingAssembly, KymAssembly, VERSIONABLE_SCHEMA | 16)

class FinishNotingMesh : public KymMesh {
    DECLARE_SERIAL(FinishNotingMesh)
protected:
    void OnFinishDeserialize() override
    {
        g_finished.push_back(this);
        KymMesh::OnFinishDeserialize();
    }
};
IMPLEMENT_SERIAL(FinishNotingMesh, KymMesh, VERSIONABLE_SCHEMA | 16)

}  // namespace DocumentTestClasses

using namespace DocumentTestClasses;

namespace {

// The reports a document would show, noted instead.
struct Report {
    CString path;
    UINT id;
};

// Overriding the report keeps the framework's message box away, so a failing save runs unattended
// and the test can check which message was chosen.
template <class Base>
class Reporting : public Base {
public:
    std::vector<Report> reports;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException*, BOOL, UINT nIDPDefault) override
    {
        reports.push_back({lpszPathName, nIDPDefault});
    }
};

// Writes part of the model, then fails as a full disk would.
class FailingSaveDocument : public Reporting<KywDocument> {
public:
    // Picks the kind of failure: false throws a CFileException, true a std::runtime_error, which a
    // handler for CException* does not catch.
    bool bStandardException = false;
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) return KywDocument::Serialize(ar);
        // 10000 ints are 40,000 bytes, far more than CArchive's default buffer of 4096, so that
        // data has already gone to the file when the failure comes.
        for (int i = 0; i < 10000; ++i) ar << i;
        if (bStandardException) throw std::runtime_error("out of memory while storing");
        AfxThrowFileException(CFileException::diskFull, 28, ar.GetFile()->GetFilePath());
    }
};

// The facts below the model's own line (the model keeps its name when it is initialised).
std::vector<std::string> Structure(const KymModel& model)
{
    auto facts = FactsOf(model);
    // Needs at least one line, which the visit to the model itself supplies.
    facts.erase(facts.begin());
    return facts;
}

// Binary mode keeps line-end translation out of the comparison. A file that cannot be opened gives
// an empty string, so callers check the size before relying on equality.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names only, without descending into subfolders. They are sorted because directory iteration has
// no defined order; a temporary file left behind shows up as an extra entry.
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

class Document : public QtTest {
protected:
    TempDir m_tmp;
    std::wstring Path(const char* name = "model.kyd") const { return (m_tmp / name).wstring(); }

    // A model with a mesh in a placed body below a placed assembly, of the noting classes.
    static void Fill(KymModel& model, std::vector<const KymObject*>* noting = nullptr)
    {
        // The chain is root assembly, outer, assembly, inner, body, mesh. Only four of these are
        // of noting classes; the body, the user object and the model's default objects are plain
        // and never appear in g_finished.
        auto outer = model.Create<FinishNotingInstance>();
        outer->SetName(L"outer");
        outer->SetTransform(ON_Xform::TranslationTransformation(1, 2, 3));
        auto assembly = model.Create<FinishNotingAssembly>();
        outer->SetChildAssembly(assembly);
        model.GetRootInstance()->GetChildAssembly()->AddChildInstance(outer, false);
        auto inner = model.Create<FinishNotingInstance>();
        inner->SetName(L"inner");
        assembly->AddChildInstance(inner, false);
        auto body = model.Create<KymBody>();
        body->SetName(L"Shaft");
        inner->SetChildBody(body);
        auto mesh = model.Create<FinishNotingMesh>();
        intrusive_ptr<KyaMesh> primitive(new KyaMesh);
        primitive->SetDataAsBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 3, 4)));
        mesh->SetPrimitive(primitive);
        mesh->SetName(L"shaft mesh");
        body->AddShape(mesh);
        model.AddUserObject(model.Create<KymUserObject>());
        model.SetName(L"Gearbox");
        // Borrowed pointers, parents first, valid only as long as the model holds the objects.
        if (noting) *noting = {outer.get(), assembly.get(), inner.get(), mesh.get()};
    }
};

}  // namespace

TEST_F(Document, InitializeResetsModelTitleAndModifiedFlagAndTellsTheViews)
{
    // Resource id 0 loads no strings, so the document strings are set by hand. The second of them,
    // "KyDoc", is the base of the default title, to which the template adds its untitled counter,
    // giving "KyDoc1" for the first document.
    CMultiDocTemplate docTemplate(0, RUNTIME_CLASS(KywDocument), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView));
    docTemplate.m_strDocStrings = L"\nKyDoc\nKyDoc";
    auto* doc = new KywDocument;
    // Without this the document would close and delete itself when RemoveView takes its last view,
    // and the later calls would use a dead object.
    doc->m_bAutoDelete = FALSE;
    docTemplate.AddDocument(doc);
    RecordingView view;
    doc->AddView(&view);

    auto model = doc->GetKymModel();
    Fill(*model);
    doc->SetTitle(L"changed");
    doc->SetModifiedFlag(TRUE);
    // A newly created model supplies the expected structure. The assertion after it proves that
    // Fill changed something, since otherwise the comparison after Initialize would hold
    // trivially.
    const auto fresh = Structure(*KymModel::CreateModel());
    ASSERT_NE(Structure(*model), fresh);

    doc->Initialize();
    EXPECT_EQ(doc->GetKymModel(), model);  // the same model, back to its default structure
    EXPECT_EQ(Structure(*model), fresh);
    EXPECT_TRUE(model->GetUserObjects().empty());
    EXPECT_EQ(doc->GetTitle(), CString(L"KyDoc1"));
    // Exactly one update, with hint 1: neither attaching the view nor SetTitle and SetModifiedFlag
    // sent one.
    EXPECT_EQ(view.hints, std::vector<LPARAM>{1});
    EXPECT_FALSE(doc->IsModified());
    // A new document keeps the model as it is.
    EXPECT_EQ(doc->OnNewDocument(), TRUE);
    EXPECT_EQ(doc->GetKymModel(), model);

    // Order matters: the view lives on the stack and refers to the document, and the template
    // lists it, so both let go before the delete.
    doc->RemoveView(&view);
    docTemplate.RemoveDocument(doc);
    delete doc;
}

TEST_F(Document, SavedModelReopensWithTheSameFactsFinishedParentsFirst)
{
    KywDocument saving;
    std::vector<const KymObject*> noted;
    Fill(*saving.GetKymModel(), &noted);
    saving.SetModifiedFlag(TRUE);
    ASSERT_TRUE(saving.OnSaveDocument(Path().c_str()));
    EXPECT_FALSE(saving.IsModified());
    EXPECT_EQ(FilesIn(m_tmp.Path()), std::vector<fs::path>{"model.kyd"});  // no temporary left

    NativeDocument opened;
    const auto before = opened.GetKymModel();
    g_finished.clear();
    ASSERT_TRUE(opened.OnOpenDocument(Path().c_str()));
    // Opening installs another model object instead of refilling the present one, so pointers
    // taken before the open still refer to the old model. Initialize, by contrast, keeps the
    // object.
    ASSERT_NE(opened.GetKymModel(), before);
    // FactsOf prints 17 significant digits, enough to tell any two doubles apart, so equal text
    // means equal placements and boxes.
    EXPECT_EQ(FactsOf(*opened.GetKymModel()), FactsOf(*saving.GetKymModel()));
    // outer instance, its assembly, the inner instance, the mesh: each once, in this order.
    ASSERT_EQ(g_finished.size(), 4u);
    // The root assembly's default child comes first and Fill appends outer after it, hence back().
    const auto loaded = opened.GetKymModel()->GetRootInstance()->GetChildAssembly()->GetChildInstances().back();
    const auto assembly = loaded->GetChildAssembly();
    ASSERT_TRUE(assembly);
    const auto inner = assembly->GetChildInstances().front();
    const std::vector<const KymObject*> expected{loaded.get(), assembly.get(), inner.get(),
                                                 inner->GetChildBody()->GetShapes().front().get()};
    EXPECT_EQ(g_finished, expected);
    // Finished: the restored positions let children be erased.
    assembly->EraseChildInstance(inner);
    EXPECT_TRUE(assembly->GetChildInstances().empty());

    // Saving again replaces the file.
    opened.GetKymModel()->SetName(L"Renamed");
    ASSERT_TRUE(opened.OnSaveDocument(Path().c_str()));
    NativeDocument again;
    ASSERT_TRUE(again.OnOpenDocument(Path().c_str()));
    EXPECT_EQ(again.GetKymModel()->GetName(), L"Renamed");
    EXPECT_EQ(FilesIn(m_tmp.Path()), std::vector<fs::path>{"model.kyd"});
}

TEST_F(Document, BaseOpensNothingAndLeavesTheDocumentAsItWas)
{
    KywDocument saved;
    Fill(*saved.GetKymModel());
    ASSERT_TRUE(saved.OnSaveDocument(Path().c_str()));

    // Returns false for the stop request, so it would never end a load itself. It counts both
    // callbacks, and the total must stay 0 because the base class does not get as far as reading.
    struct Observer : KywSerializeObserver {
        int calls = 0;
        bool OnIsExistStopRequest() override { return ++calls, false; }
        void OnProgress(unsigned long long, unsigned long long) override { ++calls; }
    } observer;
    KywDocument doc;
    Fill(*doc.GetKymModel());
    doc.SetTitle(L"title");
    doc.SetModifiedFlag(TRUE);
    const auto model = doc.GetKymModel();
    const auto facts = FactsOf(*model);
    // The change count also reveals a change that was made and undone, which equal facts would
    // hide.
    const auto count = model->GetChangedCount();
    // The casts give both entries one type; a braced list of nullptr and an Observer pointer could
    // not be deduced for the loop.
    for (KywSerializeObserver* pObserver :
         {static_cast<KywSerializeObserver*>(nullptr), static_cast<KywSerializeObserver*>(&observer)}) {
        EXPECT_EQ(doc.OnOpenDocumentWithObserver(Path().c_str(), pObserver), 0);
        EXPECT_EQ(doc.GetKymModel(), model);
        EXPECT_EQ(FactsOf(*model), facts);
        EXPECT_EQ(model->GetChangedCount(), count);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetTitle(), CString(L"title"));
    }
    EXPECT_EQ(observer.calls, 0);
    EXPECT_FALSE(doc.OnOpenDocument(Path().c_str()));

    // LoadNativeFile resets before it opens: the failed open leaves an empty default model.
    EXPECT_FALSE(doc.LoadNativeFile(Path().c_str()));
    EXPECT_EQ(Structure(*doc.GetKymModel()), Structure(*KymModel::CreateModel()));
    EXPECT_TRUE(doc.GetKymModel()->GetUserObjects().empty());
    EXPECT_FALSE(doc.IsModified());
    // The document opening it does open it.
    NativeDocument native;
    // The same LoadNativeFile succeeds here because the open it relies on is the one
    // NativeDocument overrides.
    EXPECT_TRUE(native.LoadNativeFile(Path().c_str()));
    EXPECT_EQ(native.GetKymModel()->GetName(), L"Gearbox");
}

TEST_F(Document, SavingIntoAMissingFolderReportsAnInvalidNameAndWritesNothing)
{
    Reporting<KywDocument> doc;
    doc.SetModifiedFlag(TRUE);
    const fs::path target = m_tmp / "missing" / "model.kyd";
    EXPECT_FALSE(doc.OnSaveDocument(target.wstring().c_str()));
    ASSERT_EQ(doc.reports.size(), 1u);
    // A target that cannot be created is reported as an invalid name, while a failure during
    // writing gets AFX_IDP_FAILED_TO_SAVE_DOC, as the next test shows. In both cases the document
    // stays modified, so the unsaved changes are not forgotten.
    EXPECT_EQ(doc.reports[0].id, UINT(AFX_IDP_INVALID_FILENAME));
    EXPECT_EQ(doc.reports[0].path, CString(target.wstring().c_str()));
    EXPECT_FALSE(fs::exists(m_tmp / "missing"));
    EXPECT_TRUE(FilesIn(m_tmp.Path()).empty());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Document, AFailingSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    KywDocument good;
    Fill(*good.GetKymModel());
    ASSERT_TRUE(good.OnSaveDocument(Path().c_str()));
    const std::string old = Bytes(Path());
    // Guards the byte comparisons below: Bytes returns an empty string for a missing file, and two
    // empty strings would compare equal.
    ASSERT_GT(old.size(), 100u);

    FailingSaveDocument doc;
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.OnSaveDocument(Path().c_str()));
    ASSERT_EQ(doc.reports.size(), 1u);
    EXPECT_EQ(doc.reports[0].id, UINT(AFX_IDP_FAILED_TO_SAVE_DOC));
    EXPECT_EQ(Bytes(Path()), old);
    EXPECT_EQ(FilesIn(m_tmp.Path()), std::vector<fs::path>{"model.kyd"});
    EXPECT_TRUE(doc.IsModified());

    // Not a framework exception: it reaches the caller, with the same outcome for the files.
    doc.bStandardException = true;
    EXPECT_THROW(doc.OnSaveDocument(Path().c_str()), std::runtime_error);
    EXPECT_EQ(Bytes(Path()), old);
    EXPECT_EQ(FilesIn(m_tmp.Path()), std::vector<fs::path>{"model.kyd"});
    // Still the one report from the first failure: the standard exception passes by
    // ReportSaveLoadException and goes straight to the caller.
    EXPECT_EQ(doc.reports.size(), 1u);
}

TEST_F(Document, ANullModelRecordIsALoadError)
{
    {
        CFile file(Path().c_str(), CFile::modeCreate | CFile::modeWrite);
        // With bNoFlushOnDelete the destructor writes nothing, so the explicit Close is what
        // brings the record into the file. The enclosing scope then closes the file before it is
        // opened for reading.
        KymArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.WriteObject(nullptr);
        ar.Close();
    }
    KywDocument doc;
    const auto model = doc.GetKymModel();
    bool bArchiveError = false;
    try {
        CFile file(Path().c_str(), CFile::modeRead);
        KymArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
    } catch (CArchiveException* e) {
        // Only a CArchiveException counts; another exception type would leave the test and fail
        // it. MFC throws these on the heap, so the handler has to delete them.
        bArchiveError = true;
        e->Delete();
    }
    EXPECT_TRUE(bArchiveError);
    // The loaded pointer must be checked before it replaces the document's model, or a null record
    // would leave the document without one.
    EXPECT_EQ(doc.GetKymModel(), model);
    NativeDocument native;
    EXPECT_FALSE(native.OnOpenDocument(Path().c_str()));
    EXPECT_TRUE(native.GetKymModel());
}

namespace {

// The hook is a plain function pointer and cannot capture anything, so the texts are collected in
// a global that the test clears first.
std::vector<std::wstring> g_boxTexts;
int NoteBox(HWND, LPCWSTR text, LPCWSTR, UINT type)
{
    g_boxTexts.emplace_back(text ? text : L"");
    // Answers with the box's default button, so the calling code goes on as if the user had
    // accepted it. A null text is noted as an empty entry, because a string cannot be built from
    // null.
    return kywin32::DefaultMessageBoxButton(type);
}

}  // namespace

TEST_F(Document, Read3DMImportsAModelAndShowsAReadersFailure)
{
    KY_REQUIRE_TESTDATA(gearbox, "3dm/samples/gearbox-v4.3dm");
    const auto previous = kywin32::SetMessageBoxHook(&NoteBox);
    g_boxTexts.clear();

    KywDocument doc;
    EXPECT_TRUE(doc.Read3DM(gearbox.wstring().c_str()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(g_boxTexts.empty());
    std::vector<std::string> bodies;
    for (const auto& line : FactsOf(*doc.GetKymModel()))
        if (line.rfind("KymBody ", 0) == 0) bodies.push_back(line);
    EXPECT_GE(bodies.size(), 10u);
    auto has = [&](const char* name) {
        // A substring search, as each line also carries the class name and the shape count around
        // the body's name.
        return std::any_of(bodies.begin(), bodies.end(),
                           [&](const auto& b) { return b.find(name) != std::string::npos; });
    };
    EXPECT_TRUE(has("Housing base"));
    EXPECT_TRUE(has("Pinion z12"));

    // Saved and reopened, the imported model has the same facts.
    ASSERT_TRUE(doc.OnSaveDocument(Path("gearbox.kyd").c_str()));
    NativeDocument opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("gearbox.kyd").c_str()));
    EXPECT_EQ(FactsOf(*opened.GetKymModel()), FactsOf(*doc.GetKymModel()));

    // A text file: the reader's message in a box, false, the model as it was.
    const fs::path text = m_tmp / "notes.3dm";
    // The temporary stream is destroyed at the end of the statement, so the text is written and
    // the file closed before Read3DM opens it.
    std::ofstream(text) << "not a model at all\n";
    KywDocument other;
    const auto facts = FactsOf(*other.GetKymModel());
    EXPECT_FALSE(other.Read3DM(text.wstring().c_str()));
    ASSERT_EQ(g_boxTexts.size(), 1u);
    EXPECT_FALSE(g_boxTexts[0].empty());
    EXPECT_EQ(FactsOf(*other.GetKymModel()), facts);
    EXPECT_FALSE(other.IsModified());
    kywin32::SetMessageBoxHook(previous);
}
