// drawing-seeds [--seeds N] [--first S] FILE.3dm...: imports each file as the program does, then for each shuffle
// seed of the triangulator tessellates it at the drawing's values and draws it as the peer's drawing request does
// (every line kind, an isometric view), and prints one line per seed and a summary per file.
#include <QApplication>

#include <kyexchange/KyxRhinoIO.h>
#include <kygeometry/DelaunayTriangulator.h>
#include <kyhlr/HLRCalcSilhouette.h>
#include <kyhlr/HLRError.h>
#include <kymodel/KyaVisitors.h>
#include <kymodel/KymBody.h>
#include <kymodel/KymFace.h>
#include <kymodel/KymInstance.h>
#include <kymodel/KymModel.h>
#include <kyui/TessellateUtil.h>
#include <kywin32/Utf16.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "merovant/AppSetting.h"
#include "merovant/CalcSilhouetteCommand.h"
#include "merovant/DrawingMeshes.h"
#include "merovant/SvgLineGroups.h"

namespace {

const char kUsage[] =
    "usage: drawing-seeds [--help] [--seeds N] [--first S] FILE.3dm...\n"
    "\n"
    "Imports each FILE.3dm as the program's import does and, for the shuffle seeds S .. S+N-1 of the triangulator\n"
    "(default 0 .. 99), tessellates its visible bodies at the drawing's values and draws every line kind in an\n"
    "isometric view of 800 x 600 pixels, as the peer's drawing request (12348) does. Prints per seed:\n"
    "  seed FILE S ok strokes=K digest=D   or   seed FILE S failed REASON\n"
    "(K counts the lines of the drawing, 0 for an empty one) and per file:\n"
    "  file FILE seeds=N failed=F drawings=DISTINCT strokes=MIN-MAX\n"
    "A model without faces is drawn once: the seed cannot change it.\n"
    "\n"
    "Exit code 0 when no drawing failed, 1 when one did or a file did not import, 2 for bad arguments.\n";

bool ParseCount(const char* text, std::uint32_t& value)
{
    if (!text || !*text || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end || errno || v > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

ON_Xform LookAt(const ON_3dPoint& eye, const ON_3dPoint& target)
{
    ON_3dVector f = target - eye;
    f.Unitize();
    ON_3dVector s = ON_CrossProduct(f, ON_3dVector(0, 0, 1));
    s.Unitize();
    const ON_3dVector u = ON_CrossProduct(s, f);
    ON_Xform m(1.0);
    const double* rows[3] = {&s.x, &u.x, &f.x};
    for (int i = 0; i < 3; ++i) {
        const double sign = i == 2 ? -1.0 : 1.0;
        for (int j = 0; j < 3; ++j) m.m_xform[i][j] = sign * rows[i][j];
        m.m_xform[i][3] = -sign * (rows[i][0] * eye.x + rows[i][1] * eye.y + rows[i][2] * eye.z);
    }
    return m;
}

// An orthographic isometric view of the box, filling 800 x 600 pixels.
KyHLR::ViewInfoCriteria IsometricView(const ON_BoundingBox& box)
{
    const ON_3dPoint c = box.Center();
    const double r = 0.5 * box.Diagonal().Length() + 1e-9;
    const ON_3dPoint eye = c + ON_3dVector(1, -1, 1) * (2.0 * r);
    const double d = eye.DistanceTo(c);
    KyHLR::ViewInfoCriteria info;
    info.m_modelView = LookAt(eye, c);
    info.m_dNear = d - 1.5 * r;
    info.m_dFar = d + 1.5 * r;
    const double n = info.m_dNear, f = info.m_dFar;
    ON_Xform p(0.0);
    p.m_xform[0][0] = 0.75 / r;
    p.m_xform[1][1] = 1 / r;
    p.m_xform[2][2] = -2 / (f - n);
    p.m_xform[2][3] = -(f + n) / (f - n);
    p.m_xform[3][3] = 1;
    info.m_projection = p;
    info.m_viewport = {0, 0, 800, 600};
    return info;
}

// The reference line of the drawing: the world points under the client area's corners (left, top), (right, bottom).
KyHLR::UserPolyline ReferenceLine(const KyHLR::ViewInfoCriteria& view)
{
    ON_Xform inverse = view.m_projection * view.m_modelView;
    inverse.Invert();
    return {{inverse * ON_3dPoint(-1, 1, 0), inverse * ON_3dPoint(1, -1, 0)}, kSilhouetteLine};
}

std::uint64_t Digest(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Drawing {
    bool ok = false;
    std::string reason;
    std::size_t strokes = 0;
    std::uint64_t digest = 0;
};

Drawing Draw(const boost::intrusive_ptr<Ky::KymModel>& model, const KyHLR::ViewInfoCriteria& view)
{
    Drawing out;
    KyHLR::ProjectorCriteria criteria;
    criteria.m_bSilhouette = criteria.m_bHiddenLine = criteria.m_bConcaveSharpEdge = criteria.m_bConvexSharpEdge = true;
    criteria.m_bPerFaceMesh = false;
    criteria.m_dSharpEdgeAngle = AppSetting().m_svg_sharp_edge_angle;
    try {
        const double tolerance = DrawingTolerance(*model);
        if (tolerance > 0.0 && std::isfinite(tolerance)) {
            std::vector<boost::intrusive_ptr<Ky::KymMesh>> unused;
            KyUI::TessellateUtil::CollectVisibleMeshes(tolerance, tolerance, std::numbers::pi / 12.0,
                                                       kDrawingBoundaryStep, model, unused);
        }
        const boost::intrusive_ptr<Ky::KymModel> scratch = Ky::KymModel::CreateModel();
        const auto meshes = CollectPlacedDrawingMeshes(*model, tolerance, *scratch);
        std::vector<KyHLR::StrokeLine> strokes;
        if (!KyHLR::CalcSilhouette(criteria, view, meshes, {ReferenceLine(view)}, strokes, nullptr)) {
            out.reason = "the hidden-line removal gave up";
            return out;
        }
        // Nothing to draw is the program's "empty result", not a failure.
        if (meshes.empty() || strokes.size() <= 1) {
            out.ok = true;
            return out;
        }
        const CRect client(0, 0, 800, 600);
        if (!MapStrokesToWindow(strokes, client)) {
            out.reason = "no usable reference line";
            return out;
        }
        std::array<LineAttrs, 6> lines;
        for (LineAttrs& attrs : lines) attrs.bValid = true;
        out.strokes = strokes.size();
        out.digest = Digest(
            MakeSvgDocument(MakeLineKindAttrs(lines), client, strokes, {}, lines[kBalloonRecord], {}, TextAttrs()));
        out.ok = true;
    } catch (const std::exception& e) {
        out.reason = std::string("exception: ") + e.what();
    }
    return out;
}

bool HasFaces(const Ky::KymModel& model)
{
    Ky::KyaElementCollectVisitor<Ky::KymFace> faces;
    model.Traverse(faces);
    return !faces.m_elements.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint32_t seeds = 100, first = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--seeds" || arg == "--first") {
            if (!ParseCount(i + 1 < argc ? argv[++i] : nullptr, arg == "--seeds" ? seeds : first) ||
                (arg == "--seeds" && seeds == 0)) {
                std::fprintf(stderr, "drawing-seeds: %s takes a number\n%s", arg.c_str(), kUsage);
                return 2;
            }
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "drawing-seeds: unexpected argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        files.push_back(arg);
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The tessellation's wait cursor wants an application; no window is shown.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);

    int status = 0;
    for (const std::string& file : files) {
        auto model = Ky::KymModel::CreateModel();
        std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> extra;
        std::vector<Ky::KyxRhinoIO::LayerInfo> layers;
        try {
            Ky::KyxRhinoIO reader(0.01, false, true, false, false);
            reader.Import(kywin32::FromFsPath(file).c_str(), model, &extra, &layers);
        } catch (const std::exception& e) {
            std::printf("file %s import failed: %s\n", file.c_str(), e.what());
            status = 1;
            continue;
        }
        ON_BoundingBox box;
        const auto root = model->GetRootInstance();
        if (!root || !root->CalcBoundingBox(box, false, false) || !box.IsValid()) {
            std::printf("file %s seeds=0 failed=0 drawings=0 strokes=0-0 (nothing to draw)\n", file.c_str());
            continue;
        }
        const KyHLR::ViewInfoCriteria view = IsometricView(box);
        const std::uint32_t count = HasFaces(*model) ? seeds : 1;
        std::size_t failed = 0, fewest = SIZE_MAX, most = 0;
        std::set<std::uint64_t> digests;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t seed = first + k;
            Ky::DelaunayTriangulator::DelaunayTriangulator::SeedShuffle(seed);
            // Each seed tessellates anew: the cached meshes of the last one go.
            KyUI::TessellateUtil::EraseUnusedProxyMeshes(model, {});
            const Drawing drawing = Draw(model, view);
            if (drawing.ok) {
                digests.insert(drawing.digest);
                fewest = std::min(fewest, drawing.strokes);
                most = std::max(most, drawing.strokes);
                std::printf("seed %s %u ok strokes=%zu digest=%016llx\n", file.c_str(), seed, drawing.strokes,
                            static_cast<unsigned long long>(drawing.digest));
            } else {
                ++failed;
                std::printf("seed %s %u failed %s\n", file.c_str(), seed, drawing.reason.c_str());
            }
            std::fflush(stdout);
        }
        Ky::DelaunayTriangulator::DelaunayTriangulator::SeedShuffle(0);
        std::printf("file %s seeds=%u failed=%zu drawings=%zu strokes=%zu-%zu\n", file.c_str(), count, failed,
                    digests.size(), digests.empty() ? 0 : fewest, most);
        if (failed) status = 1;
    }
    return status;
}
