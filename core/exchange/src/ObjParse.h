#pragma once
// The lines of an OBJ file parsed in parallel into file-wide records: values, faces with their corners and the
// keyword lines that start meshes, read libraries or carry comments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ObjFaces.h"
#include "opennurbs.h"

namespace Ky {
class KyuTextFileReader;
}

namespace Ky::ObjParse {

// A line split at its first space: the keyword, and the rest after the run of spaces.
struct SplitLine {
    const char* keyword;
    std::size_t keywordLength;
    char* rest;
};

// The keyword line's rest after the run of spaces; only the space character separates.
SplitLine Split(char* line);
bool Is(const SplitLine& s, const char* keyword);
// Up to n space-separated numbers (atof, classic locale); missing ones read 0. Tokens are ended in place.
void ReadNumbers(char* rest, double* out, int n);

enum class Kind : std::uint8_t { MtlLib, Group, UseMtl, Comment };

// A keyword line and the number of faces read before it.
struct Keyword {
    Kind kind;
    std::size_t faceIndex;
    std::string text;
};

// Records of each kind, file-wide; every thread writes its own stretch of each array.
struct Records {
    std::vector<ON_3dPoint> vertices;
    std::vector<ON_2dPoint> textures;
    std::vector<ON_3dVector> normals;
    std::vector<ObjFaces::Face> faces;
    std::vector<ObjFaces::Corner> corners;
    std::vector<Keyword> keywords;  // in line order
};

// Static runs of lines, one per thread in thread order; the lines' tokens are ended in place.
Records Parse(KyuTextFileReader& reader);

}  // namespace Ky::ObjParse
