// model-facts [OPTIONS] FILE.3dm: imports a 3dm file into a fresh model as the program's import does (tolerance
// 0.01, surfaces meshed, body records and layers taken) and prints, in the facts format of the 3dm oracle, one line
// per body and one per instance holding a body. Options add fields to the body lines.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kyexchange/KyxRhinoIO.h"
#include "kyfoundation/Strings.h"
#include "kygeometry/DelaunayTriangulator.h"
#include "kymodel/KyaVisitors.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymEdge.h"
#include "kymodel/KymFace.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kymodel/KymVertex.h"
#include "kytessellation/KyaMeshBody.h"
#include "kytessellation/KyaTessellateObserver.h"
#include "kywin32/Utf16.h"

namespace {

namespace DT = Ky::DelaunayTriangulator;

// Imports a 3dm file, walks its instance tree and prints one line per body, then one per instance
// that holds a body. main sets the shuffle seed before the import and passes the root instance to
// Walk, which numbers each body when it first meets it and collects the fields and finished
// instance lines. Tessellation runs only after the walk, because its distance tolerance depends on
// the box of all bodies found; it appends its fields to those already collected. Facts are printed
// last, so a failed import leaves no partial list on standard output.
const char kUsage[] =
    "usage: model-facts [--help] [--tessellate] [--seed N] FILE.3dm\n"
    "\n"
    "Imports FILE.3dm into a new model as the program's import does and prints:\n"
    "  body N name=TEXT layer=L shapes=S faces=F edges=E vertices=V mesh_vertices=MV triangles=T "
    "bbox=X0,Y0,Z0,X1,Y1,Z1\n"
    "      per body, N from 0 in depth-first order of the instance tree; layer is the body's 3dm layer index (-1\n"
    "      without); faces, edges and vertices count the body's distinct faces, edges and vertices; the mesh counts\n"
    "      are summed over its mesh shapes; bbox is the body's box (bbox=none when it has none)\n"
    "  instance K path=A/B body=N xform=M00,M01,...,M33\n"
    "      per instance holding a body: the instance names below the root joined by '/', its body's number and the\n"
    "      product of the transforms on its path, row by row\n"
    "\n"
    "--tessellate  tessellates every body at the program's values (distance 0.0002 x the largest side of the box of\n"
    "      all bodies, angle pi/12, curve tolerance 8) and appends to its line: tess_triangles (0 without a mesh),\n"
    "      failed_faces (faces without a face mesh), free_edges, area (of the triangles), volume (signed, enclosed,\n"
    "      about the origin), mesh_digest (of the mesh's vertex bits and triangles in their order, 0 without a\n"
    "      mesh) and seconds (wall time of the tessellation); each face left out of a mesh is told on standard\n"
    "      error with its body, its index among the body's faces and the reason\n"
    "--seed N  the triangulator's shuffle seed (0, the program's, without): another seed gives another insertion\n"
    "      order of the same points, for checking that results do not hang on it\n"
    "\n"
    "Exit code 0; 1 when the import fails (its message on standard error); 2 for bad arguments.\n";

std::string Utf8(const std::wstring& text)
{
    std::string out;
    Ky::ConvertUnicode2UTF8(text, out);
    return out;
}

std::string Number(double v)
{
    char text[40];
    // Negative zero also equals 0.0, so it prints as "0" and not "-0". Twelve significant digits
    // hide rounding noise in the last bits: 0.1 + 0.2 prints as 0.3.
    std::snprintf(text, sizeof text, "%.12g", v == 0.0 ? 0.0 : v);
    return text;
}

struct Options {
    std::string file;
    bool tessellate = false;
    // Empty means the option was not given, and then SeedShuffle isn't called at all; "--seed 0"
    // does call it.
    std::optional<std::uint32_t> seed;
};

// One body's fields, in order; options may append more.
using Fields = std::vector<std::pair<std::string, std::string>>;

Fields BodyFields(Ky::KymBody& body, const std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo>& extra)
{
    // Sets of pointers, so an element that a walk collects more than once, such as an edge shared
    // by two faces, counts once.
    std::set<const Ky::KymObject*> faces, edges, vertices;
    size_t meshVertices = 0, triangles = 0;
    Ky::KyaElementCollectVisitor<Ky::KymFace> faceWalk;
    Ky::KyaElementCollectVisitor<Ky::KymEdge> edgeWalk;
    Ky::KyaElementCollectVisitor<Ky::KymVertex> vertexWalk;
    body.Traverse(faceWalk);
    body.Traverse(edgeWalk);
    body.Traverse(vertexWalk);
    for (const auto& f : faceWalk.m_elements) faces.insert(f.get());
    for (const auto& e : edgeWalk.m_elements) edges.insert(e.get());
    for (const auto& v : vertexWalk.m_elements) vertices.insert(v.get());
    // Shapes that are not meshes, and meshes without a primitive, add nothing here. Vertices are
    // summed per mesh and not merged between meshes.
    for (const auto& shape : body.GetShapes())
        if (const auto* mesh = dynamic_cast<const Ky::KymMesh*>(shape.get()))
            if (auto primitive = mesh->GetPrimitive()) {
                if (auto v = primitive->GetVertexArray()) meshVertices += v->size();
                if (auto t = primitive->GetVertexIndexArray()) triangles += t->size();
            }
    const auto info = extra.find(&body);
    ON_BoundingBox box;
    // Both tests are needed before the corners are printed; a body that fails either gets the word
    // "none" in place of six numbers.
    const bool hasBox = body.GetBoundingBox(box, false, false) && box.IsValid();
    const std::string bbox = hasBox
                                 ? Number(box.m_min.x) + "," + Number(box.m_min.y) + "," + Number(box.m_min.z) + "," +
                                       Number(box.m_max.x) + "," + Number(box.m_max.y) + "," + Number(box.m_max.z)
                                 : "none";
    return {{"name", Utf8(body.GetName())},
            {"layer", std::to_string(info == extra.end() ? -1 : info->second.layerIndex)},
            {"shapes", std::to_string(body.GetShapes().size())},
            {"faces", std::to_string(faces.size())},
            {"edges", std::to_string(edges.size())},
            {"vertices", std::to_string(vertices.size())},
            {"mesh_vertices", std::to_string(meshVertices)},
            {"triangles", std::to_string(triangles)},
            {"bbox", bbox}};
}

// Tells on standard error why a face of the body was left out of its mesh.
class FailedFaceReporter : public Ky::KyaTessellateObserver {
public:
    explicit FailedFaceReporter(std::wstring bodyName) : m_bodyName(std::move(bodyName)) {}
    bool OnTessellated(double, Ky::KymBody*) override { return true; }
    bool OnProgress(Ky::KymFace*, int, std::int64_t) override { return true; }
    void OnFaceFailed(Ky::KymFace*, int index, int status) override
    {
        std::fprintf(stderr, "model-facts: %s\n", Utf8(Ky::DescribeFailedFace(m_bodyName, index, status)).c_str());
    }

private:
    // Kept because OnFaceFailed is given the face, its index and a status, but not the body.
    std::wstring m_bodyName;
};

// The fields of a body's tessellation at the given distance tolerance; failed faces are told under bodyName.
Fields TessellationFields(Ky::KymBody& body, double distance, const std::wstring& bodyName)
{
    constexpr double kCreaseAngle = 0.2617993877991494;  // pi / 12
    constexpr double kCurveTolerance = 8.0;
    FailedFaceReporter reporter(bodyName);
    // The steady clock is not moved by changes to the system time. Only the Tessellate call lies
    // between the two readings, so measuring the mesh below doesn't count towards the seconds.
    const auto start = std::chrono::steady_clock::now();
    const auto shape = body.Tessellate(distance, kCreaseAngle, kCurveTolerance, &reporter);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Null when there is no shape or its primitive is of another type. The sums below then stay 0
    // and every face counts as failed.
    const auto* mesh = shape ? dynamic_cast<const Ky::KyaMeshBody*>(shape->GetPrimitive().get()) : nullptr;
    size_t triangles = 0, failed = 0;
    std::vector<std::pair<size_t, size_t>> freeEdges;
    double area = 0.0, volume = 0.0;
    std::uint64_t digest = 0;
    if (mesh) {
        // The non-zero start is set only when a mesh exists, so a mesh with empty arrays still
        // differs from no mesh, whose digest stays 0.
        digest = 14695981039346656037ull;
        // Takes one byte at a time: XOR, then a product that wraps modulo 2^64. The result depends
        // on the order of the bytes as well as their values, so the calls to mix must keep their
        // order for digests to stay comparable.
        const auto mix = [&digest](const void* data, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i)
                digest = (digest ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
        };
        // Hashes the raw bits of the coordinates, so a difference too small for Number to show
        // still changes the digest.
        if (auto v = mesh->GetVertexArray()) mix(v->data(), v->size() * sizeof(ON_3dPoint));
        if (auto t = mesh->GetVertexIndexArray())
            for (const auto& triangle : *t)
                for (std::size_t corner : triangle.index) {
                    // A fixed 64-bit copy, so each index feeds eight bytes whatever the width of
                    // size_t.
                    const std::uint64_t index = corner;
                    mix(&index, sizeof index);
                }
        if (auto t = mesh->GetVertexIndexArray()) triangles = t->size();
        for (size_t t = 0; t < triangles; ++t) area += mesh->GetTriangleArea(t);
        mesh->GetFreeEdges(freeEdges);
        volume = mesh->CalcVolume(ON_3dPoint(0, 0, 0));
    }
    Ky::KyaElementCollectVisitor<Ky::KymFace> faceWalk;
    body.Traverse(faceWalk);
    std::set<const Ky::KymFace*> faces;
    for (const auto& f : faceWalk.m_elements) faces.insert(f.get());
    // Adds 1 for each distinct face without a face mesh. The test of mesh comes first, both to
    // count every face when there is none and to keep the null pointer from being used.
    for (const Ky::KymFace* face : faces) failed += !mesh || !mesh->GetTessellatedFace(face);
    char time[32], digestText[20];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    // Sixteen hex digits with leading zeros, plus the terminator, fit the 20 characters. The cast
    // matches %llx, as uint64_t is a different type on some platforms.
    std::snprintf(digestText, sizeof digestText, "%016llx", static_cast<unsigned long long>(digest));
    return {{"tess_triangles", std::to_string(triangles)},
            {"failed_faces", std::to_string(failed)},
            {"free_edges", std::to_string(freeEdges.size())},
            {"area", Number(area)},
            {"volume", Number(volume)},
            {"mesh_digest", digestText},
            {"seconds", time}};
}

// Collects the facts of one instance tree. A body's number in bodyNumbers is also its index in
// bodies and bodyFields, so the three must grow together. bodies holds counted references, which
// keep the pointers used as keys valid. extra is only referenced and must outlive the walk.
// Instance has to run before Tessellate, which works on the bodies it listed.
struct Walk {
    const std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo>& extra;
    std::map<const Ky::KymBody*, size_t> bodyNumbers;
    std::vector<boost::intrusive_ptr<Ky::KymBody>> bodies;
    std::vector<Fields> bodyFields;
    std::vector<std::string> instanceLines;

    void Instance(const Ky::KymInstance& instance, const std::string& parentPath, const ON_Xform& parentXform,
                  bool isRoot)
    {
        ON_Xform xform = parentXform;
        // The instance's own transform acts first and its parent's after it. With a parent that
        // moves by (100,0,0) and a child turned 90 degrees about Z, the point (1,0,0) goes to
        // (0,1,0) and then to (100,1,0). Without a transform of its own, the instance takes its
        // parent's.
        if (const auto& own = instance.GetTransform()) xform = parentXform * *own;
        // The root adds no name, so its child "A" has the path "A", without a leading slash, and a
        // child "B" below that has "A/B".
        const std::string path =
            isRoot ? std::string() : (parentPath.empty() ? "" : parentPath + "/") + Utf8(instance.GetName());
        if (auto body = instance.GetChildBody()) {
            auto found = bodyNumbers.find(body.get());
            // A body placed by several instances is measured and listed once. Four placements of
            // one bolt give one body line and four instance lines with the same body number.
            if (found == bodyNumbers.end()) {
                // The size is read before the insertion, so the first body gets 0, the index at
                // which the two push_back calls below store it.
                found = bodyNumbers.emplace(body.get(), bodyNumbers.size()).first;
                bodies.push_back(body);
                bodyFields.push_back(BodyFields(*body, extra));
            }
            std::string matrix;
            // The comma goes before every value but the first, giving 16 values row by row.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) matrix += (r || c ? "," : "") + Number(xform.m_xform[r][c]);
            // The number is the count of lines so far, so instances without a body use up none.
            instanceLines.push_back("instance " + std::to_string(instanceLines.size()) + " path=" + path +
                                    " body=" + std::to_string(found->second) + " xform=" + matrix);
        }
        // Children follow their parent's line, depth first. An assembly reached through two
        // instances is walked twice, once for each path and transform.
        if (auto assembly = instance.GetChildAssembly())
            for (const auto& child : assembly->GetChildInstances()) Instance(*child, path, xform, false);
    }

    // Every listed body tessellated at 0.0002 x the largest side of their common box.
    void Tessellate()
    {
        ON_BoundingBox box;
        for (const auto& body : bodies) {
            ON_BoundingBox b;
            // The same call and test as in BodyFields, so a body printed with bbox=none doesn't
            // affect the tolerance. No instance transform is applied to these boxes.
            if (body->GetBoundingBox(b, false, false) && b.IsValid()) box.Union(b);
        }
        const ON_3dVector sides = box.IsValid() ? box.Diagonal() : ON_3dVector(0, 0, 0);
        // Bodies whose common box measures 200 x 120 x 92 give 0.0002 x 200 = 0.04. Without a
        // valid box the sides, and so the distance, are 0.
        const double distance = 0.0002 * std::max({sides.x, sides.y, sides.z});
        for (size_t i = 0; i < bodies.size(); ++i) {
            const std::wstring name = bodies[i]->GetName();
            // A body without a name is reported as "body 3" or the like, with the number its
            // output line carries.
            const Fields more =
                TessellationFields(*bodies[i], distance, name.empty() ? L"body " + std::to_wstring(i) : name);
            bodyFields[i].insert(bodyFields[i].end(), more.begin(), more.end());
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--tessellate") {
            options.tessellate = true;
            continue;
        }
        if (arg == "--seed") {
            char* end = nullptr;
            // A missing value becomes the empty string, which the check below refuses like any
            // other bad number.
            const char* text = i + 1 < argc ? argv[++i] : "";
            errno = 0;
            const unsigned long long seed = std::strtoull(text, &end, 10);
            // Refuses empty text, trailing characters as in "12x", overflow of 64 bits, values
            // above 4294967295, and a leading minus, which strtoull would accept and wrap.
            if (!*text || *end || errno || seed > UINT32_MAX || *text == '-') {
                std::fprintf(stderr, "model-facts: --seed takes a number from 0 to %u\n%s", UINT32_MAX, kUsage);
                return 2;
            }
            options.seed = static_cast<std::uint32_t>(seed);
            continue;
        }
        // Searching from position 0 only tests whether the argument starts with "--". A second
        // file name is refused here too.
        if (arg.rfind("--", 0) == 0 || !options.file.empty()) {
            std::fprintf(stderr, "model-facts: unexpected argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        options.file = arg;
    }
    if (options.file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    if (options.seed) DT::DelaunayTriangulator::SeedShuffle(*options.seed);
    auto model = Ky::KymModel::CreateModel();
    // Filled by Import and then read through Walk's reference while the bodies are listed, so it
    // is declared here, outside the try block.
    std::map<Ky::KymBody*, Ky::KyxRhinoIO::ExtraInfo> extra;
    std::vector<Ky::KyxRhinoIO::LayerInfo> layers;
    try {
        Ky::KyxRhinoIO reader(0.01, false, true, false, false);
        reader.Import(kywin32::FromFsPath(options.file).c_str(), model, &extra, &layers);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The values follow the order of Walk's members; a member added ahead of the others would
    // shift them.
    Walk walk{extra, {}, {}, {}, {}};
    // Starts from the identity, so the root's own transform is part of every matrix although its
    // name is in no path. Without a root, nothing is listed and the exit code is still 0.
    if (auto root = model->GetRootInstance()) walk.Instance(*root, "", ON_Xform::IdentityTransformation, true);
    if (options.tessellate) walk.Tessellate();
    // Body lines come first, in number order, so each body=N in the instance lines refers to a
    // line already printed.
    for (size_t i = 0; i < walk.bodyFields.size(); ++i) {
        std::string line = "body " + std::to_string(i);
        for (const auto& [key, value] : walk.bodyFields[i]) line += " " + key + "=" + value;
        std::printf("%s\n", line.c_str());
    }
    for (const auto& line : walk.instanceLines) std::printf("%s\n", line.c_str());
    return 0;
}
