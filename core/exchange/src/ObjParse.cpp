// The parallel parse of OBJ lines: a counting pass sizes the arrays, a second pass fills each thread's stretch.
#include "ObjParse.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "ObjText.h"
#include "kyfoundation/HugePages.h"
#include "kyfoundation/ParallelPolicy.h"
#include "kyfoundation/TextFile.h"

namespace Ky::ObjParse {

using ObjText::ReadDouble;
using ObjText::ReadInt;

namespace {

// The next space-separated token, ended in place; null when none is left.
char* NextToken(char*& p)
{
    while (*p == ' ') ++p;
    if (!*p) return nullptr;
    char* token = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = '\0';
    return token;
}

}  // namespace

SplitLine Split(char* line)
{
    char* p = line;
    while (*p && *p != ' ') ++p;
    SplitLine s{line, static_cast<std::size_t>(p - line), p};
    while (*s.rest == ' ') ++s.rest;
    return s;
}

bool Is(const SplitLine& s, const char* keyword)
{
    return s.keywordLength == std::strlen(keyword) && std::memcmp(s.keyword, keyword, s.keywordLength) == 0;
}

void ReadNumbers(char* rest, double* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const char* token = NextToken(rest);
        out[i] = token ? ReadDouble(token) : 0.0;
    }
}

namespace {

// A thread's place in the arrays; counting only moves it.
struct Cursor {
    std::size_t v = 0, t = 0, n = 0, f = 0, c = 0;
    std::vector<Keyword> keywords;
};

// The tokens of a face line.
std::size_t CountTokens(const char* p)
{
    std::size_t count = 0;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        ++count;
        while (*p && *p != ' ') ++p;
    }
    return count;
}

// With `out` null the line is only counted: the counting pass sizes the arrays for the parsing pass.
void ParseLine(char* line, Cursor& at, Records* out)
{
    const SplitLine s = Split(line);
    if (s.keywordLength == 0) return;
    if (Is(s, "v")) {
        if (out) {
            double c[3];
            ReadNumbers(s.rest, c, static_cast<int>(sizeof c / sizeof c[0]));
            out->vertices[at.v] = ON_3dPoint(c[0], c[1], c[2]);
        }
        ++at.v;
    } else if (Is(s, "vt")) {
        if (out) {
            double c[2];
            ReadNumbers(s.rest, c, static_cast<int>(sizeof c / sizeof c[0]));
            out->textures[at.t] = ON_2dPoint(c[0], c[1]);
        }
        ++at.t;
    } else if (Is(s, "vn")) {
        if (out) {
            double c[3];
            ReadNumbers(s.rest, c, static_cast<int>(sizeof c / sizeof c[0]));
            out->normals[at.n] = ON_3dVector(c[0], c[1], c[2]);
        }
        ++at.n;
    } else if (Is(s, "f")) {
        if (!out) {
            at.c += CountTokens(s.rest);
            ++at.f;
            return;
        }
        ObjFaces::Face face;
        face.first = at.c;
        face.counts[0] = static_cast<std::int32_t>(at.v);
        face.counts[1] = static_cast<std::int32_t>(at.t);
        face.counts[2] = static_cast<std::int32_t>(at.n);
        char* rest = s.rest;
        while (char* token = NextToken(rest)) {
            ObjFaces::Corner corner{{0, 0, 0}};
            char* part = token;
            for (int kind = 0; kind < 3; ++kind) {
                char* slash = std::strchr(part, '/');
                if (slash) *slash = '\0';
                corner.ref[kind] = ReadInt(part);
                if (!slash) break;
                part = slash + 1;
            }
            out->corners[at.c++] = corner;
            ++face.count;
        }
        out->faces[at.f++] = face;
    } else if (out && *s.rest) {
        Kind kind;
        if (Is(s, "g"))
            kind = Kind::Group;
        else if (Is(s, "usemtl"))
            kind = Kind::UseMtl;
        else if (Is(s, "mtllib"))
            kind = Kind::MtlLib;
        else if (Is(s, "#"))
            kind = Kind::Comment;
        else
            return;
        at.keywords.push_back({kind, at.f, s.rest});
    }
}

// Static runs of at most ceil(n / T) items, one per thread in thread order.
template <class Body>
void ForEachRun(std::size_t n, int threads, Body body)
{
    const std::size_t chunk = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
#pragma omp parallel for schedule(static, 1) num_threads(threads) if (Ky::Parallel::Worth(n, Ky::Parallel::kHeavyUnits))
    for (int t = 0; t < threads; ++t)
        body(t, std::min(n, static_cast<size_t>(t) * chunk), std::min(n, static_cast<size_t>(t + 1) * chunk));
}

}  // namespace

Records Parse(KyuTextFileReader& reader)
{
    const std::size_t lineCount = reader.GetLineNum();
    const int threads =
        std::max(1, std::min<int>(omp_get_max_threads(), static_cast<int>(std::max<std::size_t>(lineCount / 256, 1))));
    std::vector<Cursor> cursors(static_cast<size_t>(threads) + 1);
    ForEachRun(lineCount, threads, [&](int t, std::size_t from, std::size_t to) {
        // Each thread counts on its own cursor: neighbouring cursors share cache lines.
        Cursor count;
        for (std::size_t i = from; i < to; ++i) ParseLine(reader.GetModifiableLine(i), count, nullptr);
        cursors[static_cast<size_t>(t) + 1] = std::move(count);
    });
    for (std::size_t t = 1; t < cursors.size(); ++t) {
        cursors[t].v += cursors[t - 1].v;
        cursors[t].t += cursors[t - 1].t;
        cursors[t].n += cursors[t - 1].n;
        cursors[t].f += cursors[t - 1].f;
        cursors[t].c += cursors[t - 1].c;
    }
    Records file;
    // Sizing fills the arrays with zeros, the one serial step between the passes: on 4 KB pages it costs a fault
    // per page, dearly on virtual machines, so the arrays lie on huge pages where the system has them.
    const auto size = [](auto& array, std::size_t n) {
        ReserveInHugePages(array, n);
        array.resize(n);
    };
    size(file.vertices, cursors.back().v);
    size(file.textures, cursors.back().t);
    size(file.normals, cursors.back().n);
    size(file.faces, cursors.back().f);
    size(file.corners, cursors.back().c);
    ForEachRun(lineCount, threads, [&](int t, std::size_t from, std::size_t to) {
        Cursor at = cursors[static_cast<size_t>(t)];
        for (std::size_t i = from; i < to; ++i) ParseLine(reader.GetModifiableLine(i), at, &file);
        cursors[static_cast<size_t>(t)].keywords = std::move(at.keywords);
    });
    for (auto& cursor : cursors)
        for (auto& keyword : cursor.keywords) file.keywords.push_back(std::move(keyword));
    return file;
}

}  // namespace Ky::ObjParse
