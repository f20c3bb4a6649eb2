/*
 * Gathers what a load could not bring in, objects left out and faces not meshed, and turns it into
 * at most two lines of text. The Add methods only accumulate, so notes of several parts can be
 * merged before Lines words them. ShowModelNotes puts the lines into the main frame's message text
 * and, if the echo is on, on stderr.
 */
#include "merovant/ModelNotes.h"

#include <afxwin.h>
#include <kyfoundation/Strings.h>
#include <kywin32/StringTable.h>

#include <algorithm>
#include <cstdio>

#include "merovant/MessageMarks.h"
#include "merovant/ModelNotesResource.h"

namespace {

// The marks are numbered because the languages order them differently: the Japanese text has %2
// before %1.
const kywin32::StringResource kModelNotesStrings[] = {
    {IDS_ONE_FACE_NOT_MESHED, L"1 face of %2 is not meshed. %3", L"%2 の 1 面はメッシュになりません。%3"},
    {IDS_FACES_NOT_MESHED, L"%1 faces of %2 are not meshed. %3", L"%2 の %1 面はメッシュになりません。%3"},
};

// Registers the table during static initialization.
struct ModelNotesStringRegistration {
    ModelNotesStringRegistration() { kywin32::RegisterStringTable(::GetModuleHandleW(nullptr), kModelNotesStrings); }
} g_modelNotesStrings;

// Off until SetModelNotesEcho turns it on; ShowModelNotes also needs its own echo argument to be
// true.
bool g_echo = false;

std::string Utf8(const std::wstring& text)
{
    std::string out;
    Ky::ConvertUnicode2UTF8(text, out);
    return out;
}

}  // namespace

void ModelNotes::AddLeftOut(const Ky::KyxLeftOut& leftOut)
{
    for (std::size_t kind = 0; kind < static_cast<std::size_t>(Ky::KyxLeftOut::Kind::Count_); ++kind) {
        const auto k = static_cast<Ky::KyxLeftOut::Kind>(kind);
        if (const long long count = leftOut.Count(k)) m_leftOut.Add(k, count);
    }
}

// Counts every text but keeps only the first, and lists a part once. Two texts for A, then one for
// B, give count 3, parts "A, B" and A's first text.
void ModelNotes::AddFailedFaces(const std::wstring& partName, const std::vector<std::wstring>& texts)
{
    if (texts.empty()) return;
    if (m_failedFaceCount == 0) m_firstFailedFace = texts.front();
    m_failedFaceCount += texts.size();
    if (std::find(m_failedParts.begin(), m_failedParts.end(), partName) == m_failedParts.end())
        m_failedParts.push_back(partName);
}

void ModelNotes::Add(const ModelNotes& other)
{
    AddLeftOut(other.m_leftOut);
    if (other.m_failedFaceCount == 0) return;
    // Must be tested before the count grows, since a count of 0 is what says that no first text is
    // held yet.
    if (m_failedFaceCount == 0) m_firstFailedFace = other.m_firstFailedFace;
    m_failedFaceCount += other.m_failedFaceCount;
    for (const std::wstring& part : other.m_failedParts)
        if (std::find(m_failedParts.begin(), m_failedParts.end(), part) == m_failedParts.end())
            m_failedParts.push_back(part);
}

std::vector<std::wstring> ModelNotes::Lines() const
{
    std::vector<std::wstring> lines;
    if (!m_leftOut.IsEmpty()) lines.push_back(m_leftOut.Text());
    if (m_failedFaceCount == 0) return lines;
    std::wstring parts;
    for (const std::wstring& part : m_failedParts) parts += (parts.empty() ? L"" : L", ") + part;
    const unsigned id = m_failedFaceCount == 1 ? IDS_ONE_FACE_NOT_MESHED : IDS_FACES_NOT_MESHED;
    lines.push_back(
        FillMessageMarks(Ky::LoadResourceString(id), {std::to_wstring(m_failedFaceCount), parts, m_firstFailedFace}));
    return lines;
}

void ShowModelNotes(const ModelNotes& notes, bool echo)
{
    const std::vector<std::wstring> lines = notes.Lines();
    std::wstring text;
    for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"; ") + line;
    // Without notes the text is empty, which clears the message of an earlier load.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(text.c_str());
    if (!echo || !g_echo) return;
    for (const std::wstring& line : lines) std::fprintf(stderr, "%s\n", Utf8(line).c_str());
    std::fflush(stderr);
}

void SetModelNotesEcho(bool echo)
{
    g_echo = echo;
}
