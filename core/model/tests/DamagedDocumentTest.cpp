// Damaged documents the fuzz target found (data/fuzz/document), read as the program opens a document: each is read
// or refused, and what was read goes away cleanly (nothing leaks), whatever links the file got wrong.
#include <kyinteraction/KywBackIteratorResolver.h>

#include <filesystem>

#include "ModelFixture.h"
#include "kytest/TestData.h"

using namespace Ky;

namespace {

// Reads the one object of the document, finishes its model's links, then lets go of everything.
void ReadAndRelease(const std::filesystem::path& path)
{
    CFile file(path.wstring().c_str(), CFile::modeRead);
    KymArchive ar(&file, CArchive::load);
    CObject* object = ar.ReadObject(nullptr);
    ar.Close();
    boost::intrusive_ptr<KymModel> model;
    boost::intrusive_ptr<KymObject> held;
    if (auto* m = dynamic_cast<KymModel*>(object)) {
        model = m;
    } else if (auto* mo = dynamic_cast<KymModelObject*>(object)) {
        model = mo->GetModel();
        held = mo;
    } else if (auto* o = dynamic_cast<KymObject*>(object)) {
        held = o;
    } else {
        delete object;
    }
    if (model) KywBackIteratorResolver::Resolve(*model);
}

TEST(DamagedDocument, BadLinksAndUnfinishedObjectsAreReleasedCleanly)
{
    const auto folder = KyTest::SourceDir() / "core/model/tests/data/fuzz/document";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        try {
            ReadAndRelease(entry.path());
        } catch (CException* e) {
            e->Delete();
        } catch (const std::exception&) {
        }
    }
    EXPECT_GE(files, 7);
}

}  // namespace
