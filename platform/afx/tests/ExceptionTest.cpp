#include <gtest/gtest.h>

#include "afx.h"

TEST(CException, CausesHaveMfcNumbers)
{
    const int archive[] = {CArchiveException::readOnly, CArchiveException::endOfFile, CArchiveException::writeOnly,
                           CArchiveException::badIndex, CArchiveException::badClass,  CArchiveException::badSchema};
    EXPECT_EQ(std::vector<int>(std::begin(archive), std::end(archive)), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    const int file[] = {CFileException::fileNotFound,     CFileException::accessDenied, CFileException::badSeek,
                        CFileException::sharingViolation, CFileException::diskFull,     CFileException::endOfFile};
    EXPECT_EQ(std::vector<int>(std::begin(file), std::end(file)), (std::vector<int>{2, 5, 9, 11, 13, 14}));
}

TEST(CException, ThrownAsPointersAndDeleted)
{
    try {
        AfxThrowArchiveException(CArchiveException::badClass, L"doc.dat");
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
        const auto* a = static_cast<CArchiveException*>(e);
        EXPECT_EQ(a->m_cause, CArchiveException::badClass);
        EXPECT_EQ(a->m_strFileName, L"doc.dat");
        wchar_t text[256];
        UINT help = 99;
        EXPECT_TRUE(e->GetErrorMessage(text, 256, &help));
        EXPECT_STREQ(text, L"doc.dat contains an unexpected object.");
        EXPECT_EQ(help, 0u);
        // Truncated to the buffer, terminator included.
        EXPECT_TRUE(e->GetErrorMessage(text, 4));
        EXPECT_STREQ(text, L"doc");
        e->Delete();
    }
    try {
        AfxThrowUserException();
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CUserException)));
        wchar_t text[8] = L"x";
        EXPECT_FALSE(e->GetErrorMessage(text, 8));
        EXPECT_STREQ(text, L"");
        e->Delete();
    }
    try {
        AfxThrowFileException(CFileException::fileNotFound, 2, nullptr);
    } catch (CFileException* e) {
        wchar_t text[64];
        e->GetErrorMessage(text, 64);
        EXPECT_STREQ(text, L"an unnamed file was not found.");
        EXPECT_EQ(e->m_lOsError, 2);
        e->Delete();
    }
}

TEST(CException, StackExceptionIsNotDeleted)
{
    CMemoryException onStack(FALSE);
    onStack.Delete();
    EXPECT_TRUE(onStack.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(CException, ReportErrorShowsTheMessageWithoutAGui)
{
    CFileException e(CFileException::accessDenied, 13, L"/tmp/x");
    testing::internal::CaptureStderr();
    const int answer = e.ReportError(MB_YESNO);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDYES);
    EXPECT_NE(shown.find("Access to /tmp/x was denied."), std::string::npos) << shown;
}
