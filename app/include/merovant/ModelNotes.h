#pragma once
// ModelNotes: what the model shown lacks against the files it came from: the objects their readers left out and the
// faces that could not be meshed, by part. Each load or import that replaces the document's model shows its notes in
// the status line, which they replace whole (no notes: an empty line).
#include <kyexchange/KyxLeftOut.h>

#include <cstddef>
#include <string>
#include <vector>

class ModelNotes {
public:
    void AddLeftOut(const Ky::KyxLeftOut& leftOut);
    // The texts of a part's faces left out of its meshes (as Ky::DescribeFailedFace gives them), under its name.
    void AddFailedFaces(const std::wstring& partName, const std::vector<std::wstring>& texts);
    void Add(const ModelNotes& other);

    bool IsEmpty() const { return m_leftOut.IsEmpty() && m_failedFaceCount == 0; }
    std::size_t FailedFaceCount() const { return m_failedFaceCount; }
    // One line per kind of note: "left out: 7 curves, 2 lights", then "2 faces of A, B are not meshed. " and the
    // first face's own text; none when there is nothing to tell.
    std::vector<std::wstring> Lines() const;

private:
    Ky::KyxLeftOut m_leftOut;
    std::vector<std::wstring> m_failedParts;  // in load order, each once
    std::size_t m_failedFaceCount = 0;
    std::wstring m_firstFailedFace;
};

// Puts the notes in the main frame's status line (an empty line when there are none); after
// SetModelNotesEcho(true) (batch runs, where nobody reads the window) also one line each on standard error.
void ShowModelNotes(const ModelNotes& notes, bool echo = true);
void SetModelNotesEcho(bool echo);
