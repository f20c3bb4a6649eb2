/*
 * Runs the file, folder and colour dialogs without a user and checks what they hand back. Most
 * tests queue a lambda with KyQueueDialogAnswer and then call DoModal, during which the lambda
 * makes its choice on the dialog it is given; the answer must be queued first because DoModal
 * blocks. Message boxes are recorded in MessageBoxes(), where tests read the text and set the
 * button to answer with. The last test queues nothing and works the real QFileDialog from a timer.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <fstream>

#include "TestApp.h"
#include "kytest/TempDir.h"

namespace {

class CommonDialogTest : public WindowTest {
protected:
    void TearDown() override
    {
        // An answer left over from a test that stopped early would otherwise be given to the next
        // test's dialog.
        KyClearDialogAnswers();
        WindowTest::TearDown();
    }
    static CString Wide(const std::filesystem::path& p) { return CString(p.wstring().c_str()); }
    // The temporary stream closes at the end of the statement, so the file is on disk when this
    // returns.
    static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }
    KyTest::TempDir m_tmp;
};

// Pairs of description and pattern split by bars, with a double bar at the end. Filter indexes
// count from 1, so 2 is the text filter.
const wchar_t* const kFilter = L"3DM files (*.3dm)|*.3dm|Text (*.txt;*.csv)|*.txt;*.csv|All files (*.*)|*.*||";

TEST_F(CommonDialogTest, FilterBecomesQtNameFilters)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter);
    const std::vector<CString> filters = dlg.KyQtFilters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0], L"3DM files (*.3dm) (*.3dm)");
    // Qt takes its patterns from the last parentheses, split by spaces, so the semicolons change
    // there but stay in the description.
    EXPECT_EQ(filters[1], L"Text (*.txt;*.csv) (*.txt *.csv)");
    EXPECT_EQ(filters[2], L"All files (*.*) (*.*)");
}

TEST_F(CommonDialogTest, OpenDialogAnsweredByTheHook)
{
    Touch(m_tmp / "model.3dm");
    CFileDialog dlg(TRUE, L"3dm", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter);
    const CString folder = Wide(m_tmp.Path());
    // lpstrInitialDir is a bare pointer into folder, so folder has to be a named variable that
    // lives through DoModal.
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    KyQueueDialogAnswer([](CDialog& d) { EXPECT_TRUE(static_cast<CFileDialog&>(d).KyChoose(L"model.3dm")); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), Wide(m_tmp / "model.3dm"));
    EXPECT_EQ(dlg.GetFileName(), L"model.3dm");
    EXPECT_EQ(dlg.GetFileExt(), L"3dm");
    EXPECT_EQ(dlg.GetFileTitle(), L"model");
    EXPECT_EQ(dlg.GetFolderPath(), folder);
    // Code that reads the OPENFILENAME buffer directly must find the same path as GetPathName
    // gives.
    EXPECT_STREQ(dlg.m_ofn.lpstrFile, Wide(m_tmp / "model.3dm").GetString());
}

TEST_F(CommonDialogTest, OpenRefusesAMissingFile)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter);
    const CString folder = Wide(m_tmp.Path());
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    // KyChoose reports the refusal; as nothing else is chosen, DoModal ends with IDCANCEL.
    KyQueueDialogAnswer([](CDialog& d) { EXPECT_FALSE(static_cast<CFileDialog&>(d).KyChoose(L"missing.3dm")); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(MessageBoxes().texts.size(), 1u);
    EXPECT_NE(MessageBoxes().texts[0].find(L"File not found."), std::wstring::npos);
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

TEST_F(CommonDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    Touch(m_tmp / "drawing.svg");
    const CString folder = Wide(m_tmp.Path());
    for (int answer : {IDNO, IDYES}) {
        // The fresh log makes the count below cover this round alone. It also replaces the answer,
        // so the answer is set afterwards.
        MessageBoxes() = MessageBoxLog{};
        MessageBoxes().answer = answer;
        CFileDialog dlg(FALSE, L"svg", L"drawing", OFN_OVERWRITEPROMPT, L"SVG (*.svg)|*.svg||");
        dlg.m_ofn.lpstrInitialDir = folder.GetString();
        // The name is given without its extension. That the question names drawing.svg shows that
        // the extension is added before the check for an existing file.
        KyQueueDialogAnswer([](CDialog& d) { static_cast<CFileDialog&>(d).KyChoose(L"drawing"); });
        EXPECT_EQ(dlg.DoModal(), answer == IDYES ? IDOK : IDCANCEL);
        ASSERT_EQ(MessageBoxes().texts.size(), 1u);
        EXPECT_NE(MessageBoxes().texts[0].find(L"drawing.svg already exists."), std::wstring::npos);
        if (answer == IDYES) {
            EXPECT_EQ(dlg.GetPathName(), Wide(m_tmp / "drawing.svg"));
        }
    }
    // A new name is taken without a question.
    MessageBoxes() = MessageBoxLog{};
    CFileDialog dlg(FALSE, L"svg", nullptr, OFN_OVERWRITEPROMPT, nullptr);
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    KyQueueDialogAnswer([](CDialog& d) { static_cast<CFileDialog&>(d).KyChoose(L"new"); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(MessageBoxes().texts.empty());
    EXPECT_EQ(dlg.GetFileName(), L"new.svg");
}

TEST_F(CommonDialogTest, MultipleSelectionListsEveryFile)
{
    Touch(m_tmp / "a.txt");
    Touch(m_tmp / "b.txt");
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kFilter);
    const CString folder = Wide(m_tmp.Path());
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    // The 2 is the filter index, which comes back in nFilterIndex below.
    KyQueueDialogAnswer([](CDialog& d) { static_cast<CFileDialog&>(d).KyChoose({L"a.txt", L"b.txt"}, 2); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<CString> names;
    for (POSITION pos = dlg.GetStartPosition(); pos;) names.push_back(dlg.GetNextPathName(pos));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], Wide(m_tmp / "a.txt"));
    EXPECT_EQ(names[1], Wide(m_tmp / "b.txt"));
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    // The buffer holds the folder, then each name.
    EXPECT_STREQ(dlg.m_ofn.lpstrFile, folder.GetString());
    // The + 1 steps over the null that ends the folder: folder\0a.txt\0 and so on.
    EXPECT_STREQ(dlg.m_ofn.lpstrFile + folder.GetLength() + 1, L"a.txt");
}

TEST_F(CommonDialogTest, FolderPickerAndColorAnsweredByTheHook)
{
    std::filesystem::create_directory(m_tmp / "out");
    CFolderPickerDialog folders(Wide(m_tmp.Path()));
    KyQueueDialogAnswer([&](CDialog& d) { static_cast<CFolderPickerDialog&>(d).KyChooseFolder(Wide(m_tmp / "out")); });
    ASSERT_EQ(folders.DoModal(), IDOK);
    EXPECT_EQ(folders.GetPathName(), Wide(m_tmp / "out"));

    CColorDialog colours(RGB(1, 2, 3), CC_FULLOPEN);
    // The initial colour can be read before the dialog has run.
    EXPECT_EQ(colours.GetColor(), RGB(1, 2, 3));
    KyQueueDialogAnswer([](CDialog& d) { static_cast<CColorDialog&>(d).KyChoose(RGB(152, 251, 152)); });
    ASSERT_EQ(colours.DoModal(), IDOK);
    EXPECT_EQ(colours.GetColor(), RGB(152, 251, 152));

    // Without an answer and cancelled, the colour stays.
    CColorDialog again(RGB(9, 9, 9));
    // An empty answer uses up the dialog's turn without choosing anything, which counts as a
    // cancel.
    KyQueueDialogAnswer([](CDialog&) {});
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.GetColor(), RGB(9, 9, 9));
}

TEST_F(CommonDialogTest, QtFileDialogRunsInTheMessageLoop)
{
    Touch(m_tmp / "picked.txt");
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter);
    const CString folder = Wide(m_tmp.Path());
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    dlg.m_ofn.nFilterIndex = 2;
    bool shown = false;
    // A zero timer fires only once an event loop runs, here the one inside DoModal, when the
    // dialog is already up.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
                EXPECT_EQ(files->selectedNameFilter(), QStringLiteral("Text (*.txt;*.csv) (*.txt *.csv)"));
                EXPECT_EQ(QDir(files->directory()).absolutePath(), QString::fromStdWString(m_tmp.Path().wstring()));
                shown = true;
                files->selectFile(QStringLiteral("picked.txt"));
                // accept is protected in QFileDialog but public in QDialog, hence the cast.
                static_cast<QDialog*>(files)->accept();
            }
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Without this check, a DoModal that never showed the Qt dialog would skip the expectations in
    // the timer unnoticed.
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg.GetPathName(), Wide(m_tmp / "picked.txt"));
}

}  // namespace
