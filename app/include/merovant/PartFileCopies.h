#pragma once
// PartFileCopies: the part files that a parts list names, copied beside it when it is saved into a folder other than
// the one they are found in, so that the saved pair opens whole there. Part files named with an absolute path are
// found from anywhere and are not copied.
#include <string>
#include <utility>
#include <vector>

#include "merovant/PlaceData.h"

class PartFileCopies {
public:
    // Plans the copies for a parts list saved at `toPartsListPath` whose part files are found beside
    // `fromPartsListPath`; nothing is written. Throws std::runtime_error naming the file when one cannot be copied
    // (missing, not a plain file, named out of its folder) or when the new folder already holds a different file of
    // its name.
    PartFileCopies(const C3DPlaceDataList& records, const std::wstring& fromPartsListPath,
                   const std::wstring& toPartsListPath);

    // Writes the copies under temporary names beside their targets, then puts them in place together; throws
    // std::runtime_error naming the file when one fails, and the new folder keeps what it held.
    void Copy() const;

    // source, target; in the order the records name them, each file once.
    const std::vector<std::pair<std::wstring, std::wstring>>& Files() const { return m_files; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_files;
};
