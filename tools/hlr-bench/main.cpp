// hlr-bench [--perspective] [--angle DEG] [--threads N] [--triangles N]... [FILE.stl]...
// Runs CalcSilhouette with every kind on, with one thread and with all threads, and prints one row per run.
#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SceneBuilder.h"
#include "StlReader.h"
#include "kyhlr/HLRCalcSilhouette.h"

using namespace KyHLR;

namespace {

ON_Xform lookAt(ON_3dPoint eye, ON_3dPoint target)
{
    ON_3dVector f = target - eye;
    f.Unitize();
    ON_3dVector s = ON_CrossProduct(f, ON_3dVector(0, 0, 1));
    s.Unitize();
    ON_3dVector const u = ON_CrossProduct(s, f);
    ON_Xform m(1.0);
    double const* rows[3] = {&s.x, &u.x, &f.x};
    for (int i = 0; i < 3; ++i) {
        double const sign = i == 2 ? -1.0 : 1.0;
        for (int j = 0; j < 3; ++j) m.m_xform[i][j] = sign * rows[i][j];
        m.m_xform[i][3] = -sign * (rows[i][0] * eye.x + rows[i][1] * eye.y + rows[i][2] * eye.z);
    }
    return m;
}

ViewInfoCriteria viewOf(Polygon3D const& poly, bool perspective)
{
    ON_BoundingBox box;
    for (auto const& v : poly.m_vertices) box.Set(v, true);
    ON_3dPoint const c = box.Center();
    double const r = 0.5 * box.Diagonal().Length() + 1e-9;
    ON_3dPoint const eye = c + ON_3dVector(1.3, -0.9, 0.8) * (perspective ? 2.5 * r : 3.0 * r);
    double const d = eye.DistanceTo(c);
    ViewInfoCriteria info;
    info.m_modelView = lookAt(eye, c);
    info.m_dNear = std::max(d - 1.5 * r, 1e-3 * d);
    info.m_dFar = d + 1.5 * r;
    double const n = info.m_dNear, f = info.m_dFar;
    ON_Xform p(0.0);
    p.m_xform[3][3] = 0.0;
    if (perspective) {
        double const h = n * r / std::sqrt(d * d - r * r);
        p.m_xform[0][0] = n / h;
        p.m_xform[1][1] = n / h;
        p.m_xform[2][2] = -(f + n) / (f - n);
        p.m_xform[2][3] = -2 * f * n / (f - n);
        p.m_xform[3][2] = -1;
    } else {
        p.m_xform[0][0] = 1 / r;
        p.m_xform[1][1] = 1 / r;
        p.m_xform[2][2] = -2 / (f - n);
        p.m_xform[2][3] = -(f + n) / (f - n);
        p.m_xform[3][3] = 1;
    }
    info.m_projection = p;
    info.m_viewport = {0, 0, 1600, 1200};
    return info;
}

// Processor seconds of all threads of the process so far.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The scene is made afresh for each run and handed to the call, which releases it: a copy kept for the next run
// would count against the run's peak.
void runOnce(std::string const& name, Polygon3D poly, bool perspective, double angle, int threads)
{
    ProjectorCriteria criteria;
    criteria.m_bSilhouette = criteria.m_bConcaveSharpEdge = criteria.m_bConvexSharpEdge = criteria.m_bHiddenLine = true;
    criteria.m_dSharpEdgeAngle = angle;
    ViewInfoCriteria const info = viewOf(poly, perspective);
    std::size_t const triangles = poly.m_triangles.size();
    omp_set_num_threads(threads);
    std::vector<StrokeLine> strokes;
    double const cpu0 = cpuSeconds();
    auto const t0 = std::chrono::steady_clock::now();
    bool const ok = CalcSilhouette(criteria, info, poly, {}, strokes, nullptr);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double const cpu = cpuSeconds() - cpu0;
    long counts[6][2] = {};
    for (auto const& s : strokes)
        if (s.m_type >= 0 && s.m_type < 6)
            ++counts[s.m_type][0], counts[s.m_type][1] += static_cast<long>(s.m_points.size());
    // A digest of every stroke's type and point bits: runs that print the same digest gave the same result.
    std::uint64_t digest = 14695981039346656037ull;
    auto const mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    for (auto const& s : strokes) {
        mix(static_cast<std::uint64_t>(s.m_type));
        for (auto const& p : s.m_points) {
            std::uint64_t bits[2];
            std::memcpy(bits, &p.x, sizeof bits);
            mix(bits[0]);
            mix(bits[1]);
        }
    }
    std::printf(
        "%-22s %10zu %3d %9.3f %8.3f %10.0f %9ld  sil %ld/%ld hid %ld/%ld cav %ld/%ld vex %ld/%ld oth %ld/%ld  "
        "%016llx%s\n",
        name.c_str(), triangles, threads, seconds, cpu, triangles / seconds, peakKiB() / 1024, counts[0][0],
        counts[0][1], counts[1][0], counts[1][1], counts[2][0], counts[2][1], counts[3][0], counts[3][1], counts[5][0],
        counts[5][1], static_cast<unsigned long long>(digest), ok ? "" : " (cancelled)");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    bool perspective = false;
    int threadsWanted = 0;  // all
    double angle = 135.0;
    std::vector<long> sizes;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string const a = argv[i];
        if (a == "--perspective")
            perspective = true;
        else if (a == "--angle" && i + 1 < argc)
            angle = std::atof(argv[++i]);
        else if (a == "--triangles" && i + 1 < argc)
            sizes.push_back(std::atol(argv[++i]));
        else if (a == "--threads" && i + 1 < argc)
            threadsWanted = std::atoi(argv[++i]);
        else if (a == "--help" || a == "-h") {
            std::puts("hlr-bench [--perspective] [--angle DEG] [--threads N] [--triangles N]... [FILE.stl]...");
            return 0;
        } else
            files.push_back(a);
    }
    if (sizes.empty() && files.empty()) sizes = {10000, 100000, 500000, 2000000};
    int const all = threadsWanted > 0 ? threadsWanted : omp_get_num_procs();
    std::printf("%-22s %10s %3s %9s %8s %10s %9s  strokes/points per type, digest\n", "scene", "triangles", "thr",
                "wall s", "cpu s", "tri/s", "peak MiB");
    // make() returns false when the scene cannot be made.
    auto const runBoth = [&](std::string const& name, auto const& make) {
        for (int const threads : all > 1 ? std::vector<int>{1, all} : std::vector<int>{1}) {
            Polygon3D poly;
            if (!make(poly)) return false;
            runOnce(name, std::move(poly), perspective, angle, threads);
        }
        return true;
    };
    for (long n : sizes)
        runBoth("grid " + std::to_string(n), [n](Polygon3D& poly) {
            poly = HLRBench::buildScene(n);
            return true;
        });
    for (auto const& f : files) {
        bool const ok = runBoth(f, [&f](Polygon3D& poly) {
            std::string error;
            if (HLRBench::readBinaryStl(f, poly, error)) return true;
            std::fprintf(stderr, "hlr-bench: %s\n", error.c_str());
            return false;
        });
        if (!ok) return 1;
    }
    return 0;
}
