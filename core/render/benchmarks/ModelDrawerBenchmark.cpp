// Frames of the one-million-triangle torus drawn off-screen at 1024 x 768 (run outside the test run):
// (a) through KyvModelDrawer::Draw after the first frame, (b) as one plain vertex buffer of the same triangle soup
// in the drawer's record layout drawn with glDrawArrays in the same frame state, (c) for reference an indexed draw
// of the shared vertices. Every frame ends with glFinish. CPU time is the whole process's (llvmpipe renders in
// threads of its own).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <afxwin.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kyfoundation/XformBuilders.h"
#include "kymodel/KymBody.h"
#include "kymodel/KymInstance.h"
#include "kymodel/KymMesh.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvModelDrawer.h"
#include "kyrender/KyvRenderingContext.h"
#include "kytest/QtTest.h"
#include "opennurbs.h"

#include "RenderBenchSupport.h"

namespace {

// Size of the bitmap, of the viewport and, by their ratio, of the projection. All of them use
// these constants, so a change here keeps pixels square.
constexpr int kWidth = 1024, kHeight = 768;

using KyBench::BigMesh;
using KyBench::ProcessCpuSeconds;

// A 32-bit DIB in a memory DC: the frames' target.
class Dib {
public:
    Dib()
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // With 32 bits per pixel a row is already a multiple of four bytes, so the rows follow
        // each other without padding and Covered can walk the pixels as one array.
        bmi.bmiHeader.biWidth = kWidth;
        bmi.bmiHeader.biHeight = kHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        // The call allocates the pixels and writes their address to m_bits. The memory belongs to
        // the bitmap and is gone once the bitmap is deleted.
        m_bitmap = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        // The bitmap selected before is kept, because the destructor has to put it back.
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Dib()
    {
        // The order matters: a bitmap should not be deleted while it is selected into a device
        // context, so the old one goes back first and the context is deleted last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // FromHandle yields a wrapper that does not own the handle and may be temporary. Callers ask
    // for it anew at each use instead of storing it.
    CDC* Dc() const { return CDC::FromHandle(m_dc); }
    // Pixels that are not black.
    long Covered() const
    {
        long n = 0;
        const auto* p = static_cast<const std::uint32_t*>(m_bits);
        // The mask drops the top byte, which BI_RGB leaves unused at 32 bits, so a stray value
        // there does not count as a covered pixel.
        for (long i = 0; i < long(kWidth) * kHeight; ++i) n += (p[i] & 0xFFFFFFu) != 0;
        return n;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

// The mesh, context and drawer that the three benchmarks share. A non-empty error means that
// construction stopped early or a frame could not begin; each benchmark checks it before using the
// other members.
struct Scene {
    Dib dib;
    std::unique_ptr<Ky::KyvRenderingContext> rc;
    boost::intrusive_ptr<Ky::KymModel> model;
    boost::intrusive_ptr<Ky::KyaMesh> primitive;
    std::shared_ptr<Ky::KyvModelDrawer> drawer;
    std::string error;
    double firstWall = 0, firstCpu = 0;
    ON_Xform modelView{1.0}, projection{1.0};

    Scene()
    {
        KyTest::QtApp();
        ONX_Model file;
        // The existence test comes first, so Read is not attempted on an absent file.
        if (!std::filesystem::exists(BigMesh()) || !file.Read(BigMesh().c_str())) {
            error = BigMesh() + " is absent or unreadable";
            return;
        }
        const ON_Mesh* mesh = nullptr;
        // Stops at the first object that is a mesh; Cast gives null for objects of other types.
        for (int i = 0; i < file.m_object_table.Count() && !mesh; ++i)
            mesh = ON_Mesh::Cast(file.m_object_table[i].m_object);
        if (!mesh || !mesh->HasVertexNormals()) {
            error = "no mesh with vertex normals";
            return;
        }
        primitive = new Ky::KyaMesh;
        auto vertices = std::make_shared<std::vector<ON_3dPoint>>();
        auto normals = std::make_shared<std::vector<ON_3dVector>>();
        for (int i = 0; i < mesh->VertexCount(); ++i) {
            // The file's mesh gives single precision points here, and they are widened to the
            // doubles the primitive holds. One index serves both arrays because the check above
            // made sure that there is a normal for each vertex.
            vertices->push_back(ON_3dPoint(mesh->m_V[i]));
            normals->push_back(ON_3dVector(mesh->m_N[i]));
        }
        auto triangles = std::make_shared<std::vector<Ky::KyaMeshPrimitive::TriangleIndex>>();
        for (int i = 0; i < mesh->FaceCount(); ++i) {
            const ON_MeshFace& f = mesh->m_F[i];
            const auto a = std::size_t(f.vi[0]), b = std::size_t(f.vi[1]), c = std::size_t(f.vi[2]);
            triangles->push_back({{a, b, c}});
            // A quad is split along the diagonal from its first to its third corner: corners 0 1 2
            // 3 become the triangles 0 1 2 and 0 2 3, which keep the same winding.
            if (f.IsQuad()) triangles->push_back({{a, c, std::size_t(f.vi[3])}});
        }
        primitive->SetVertexArray(vertices);
        primitive->SetNormalArray(normals);
        primitive->SetVertexIndexArray(triangles);
        // Normals are stored per vertex, so their indices equal the vertex indices. The primitive
        // gets a separate copy, not a second reference to the same array.
        primitive->SetNormalIndexArray(std::make_shared<Ky::KyaMeshPrimitive::IndexArray>(*triangles));

        model = Ky::KymModel::CreateModel();
        auto body = model->Create<Ky::KymBody>();
        auto shape = model->Create<Ky::KymMesh>();
        shape->SetPrimitive(primitive);
        body->AddShape(shape);
        auto instance = model->Create<Ky::KymInstance>();
        instance->SetChildBody(body);
        // Drawing starts from the model, so the mesh has to hang below its root: shape in body,
        // body in instance, instance in the root's assembly.
        model->GetRootInstance()->GetChildAssembly()->AddChildInstance(instance, false);

        // The torus (130 across its axis, 30 along it) fills the height of the view, tilted to show its sides.
        modelView.Rotation(-0.5, ON_3dVector(1, 0, 0), ON_3dPoint(0, 0, 0));
        // The half width follows from the aspect ratio: 125 * 1024 / 768 is about 166.7. Both
        // directions then show about 3.07 pixels per unit.
        const double h = 125.0, w = h * kWidth / kHeight;
        projection = Ky::OrthoMatrix(-w, w, -h, h, -300, 300);

        rc = std::make_unique<Ky::KyvRenderingContext>(false, 0, nullptr);
        drawer = std::make_shared<Ky::KyvModelDrawer>();
        drawer->Initialize();
        // The clocks start after Initialize, so the first frame's figures leave out the loading of
        // the file and the setup of the drawer.
        const double cpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        // On failure Frame has already filled in the error, so there is nothing left to record.
        if (!Frame([&] { drawer->Draw(model, rc.get(), nullptr); })) return;
        firstWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        firstCpu = (ProcessCpuSeconds() - cpu) * 1e3;
    }

    ~Scene()
    {
        // The constructor can return before these two exist, and then there is nothing to release.
        if (!rc || !drawer) return;
        if (rc->BeginDraw(dib.Dc(), true)) {
            // The drawer is terminated between BeginDraw and EndDraw and before the context
            // itself, since its GL objects can be released only while that context is alive and
            // current.
            drawer->Terminate(rc.get());
            rc->EndDraw(dib.Dc(), false);
        }
        rc->Terminate(dib.Dc());
    }

    // One frame in the drawer's frame state: cleared, matrices, the default light.
    template <class Draw>
    bool Frame(Draw draw)
    {
        // On failure the callback is not run and the matching EndDraw is skipped.
        if (!rc->BeginDraw(dib.Dc(), false)) {
            error = "BeginDraw failed";
            return false;
        }
        rc->SetupMatrix(modelView, projection, CRect(0, 0, kWidth, kHeight), nullptr);
        rc->SetupDefaultLight();
        draw();
        // GL calls may return before the drawing is done. Waiting here makes the measured time
        // cover the rendering and not just the issuing of commands.
        glFinish();
        rc->EndDraw(dib.Dc(), false);
        return true;
    }
};

Scene& GetScene()
{
    // Built on the first call, by whichever benchmark runs first. Each benchmark calls this ahead
    // of its timing loop, so loading and the first frame are not part of the measured iterations.
    static Scene scene;
    return scene;
}

// The plain path's frame state as the drawer leaves it for an untextured lit mesh.
void PlainState(Ky::KyvRenderingContext& rc)
{
    rc.EnableDepthTest();
    rc.DisableColorMaterial();
    rc.EnableLighting();
    rc.DisableTexture2D();
    rc.SetupDefaultMaterial();
}

void BM_DrawerFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
    // The constructor has already drawn this model once with the same drawer, so the iterations
    // measure repeated frames.
    for (auto _ : state) scene.Frame([&] { scene.drawer->Draw(scene.model, scene.rc.get(), nullptr); });
    state.counters["first_frame_wall_ms"] = scene.firstWall;
    state.counters["first_frame_cpu_ms"] = scene.firstCpu;
    // Taken from the bitmap as the last frame left it. Similar numbers in the three benchmarks
    // show that they drew the same picture; zero would mean an empty one.
    state.counters["covered_pixels"] = double(scene.dib.Covered());
}

// Interleaved float position and normal per record, as the drawer's chunk buffer holds them.
struct Record {
    // Six floats without padding, 24 bytes, with the normal at byte 12. The stride and offset
    // passed to GL below depend on this layout.
    float p[3], n[3];
};

void BM_PlainVertexBuffer(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
    const auto& v = *scene.primitive->GetVertexArray();
    const auto& nrm = *scene.primitive->GetNormalArray();
    const auto& t = *scene.primitive->GetVertexIndexArray();
    std::vector<Record> soup;
    // Each triangle gets three records of its own, so shared vertices are repeated. One million
    // triangles make 3 million records of 24 bytes, about 72 MB.
    soup.reserve(3 * t.size());
    for (const auto& tri : t)
        for (std::size_t corner : tri.index)
            soup.push_back({{float(v[corner].x), float(v[corner].y), float(v[corner].z)},
                            {float(nrm[corner].x), float(nrm[corner].y), float(nrm[corner].z)}});
    GLuint buffer = 0;
    // Creating the buffer needs a current GL context, which Frame provides. Doing it in a frame
    // ahead of the loop keeps the upload out of the measured time.
    scene.Frame([&] {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(soup.size() * sizeof(Record)), soup.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    });
    const auto count = GLsizei(soup.size());
    for (auto _ : state)
        scene.Frame([&] {
            // Set inside the frame, so the cost of these state changes is part of the measurement.
            PlainState(*scene.rc);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            // While a buffer is bound, the pointer arguments are byte offsets into it: null is the
            // start of the record, and the normals begin 12 bytes in.
            glVertexPointer(3, GL_FLOAT, sizeof(Record), nullptr);
            glNormalPointer(GL_FLOAT, sizeof(Record), reinterpret_cast<const void*>(sizeof(float) * 3));
            glDrawArrays(GL_TRIANGLES, 0, count);
            // The drawer uses the same context, so the arrays are switched off and the buffer is
            // unbound before the frame ends.
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        });
    // Has to be read before the next call: the frame that deletes the buffer clears the bitmap and
    // draws nothing.
    state.counters["covered_pixels"] = double(scene.dib.Covered());
    scene.Frame([&] { glDeleteBuffers(1, &buffer); });
}

void BM_IndexedReference(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.error.empty()) return state.SkipWithError(scene.error.c_str());
    const auto& v = *scene.primitive->GetVertexArray();
    const auto& nrm = *scene.primitive->GetNormalArray();
    const auto& t = *scene.primitive->GetVertexIndexArray();
    std::vector<Record> records;
    // One record per vertex here, in contrast to the three per triangle of the plain buffer; the
    // triangles refer to them by index.
    records.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        records.push_back(
            {{float(v[i].x), float(v[i].y), float(v[i].z)}, {float(nrm[i].x), float(nrm[i].y), float(nrm[i].z)}});
    std::vector<GLuint> indices;
    indices.reserve(3 * t.size());
    // The corners are narrowed to 32 bits to match GL_UNSIGNED_INT in the draw call, which holds
    // as long as the mesh has fewer than 2^32 vertices.
    for (const auto& tri : t)
        for (std::size_t corner : tri.index) indices.push_back(GLuint(corner));
    GLuint buffers[2] = {};
    scene.Frame([&] {
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(records.size() * sizeof(Record)), records.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    });
    const auto count = GLsizei(indices.size());
    for (auto _ : state)
        scene.Frame([&] {
            PlainState(*scene.rc);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(Record), nullptr);
            glNormalPointer(GL_FLOAT, sizeof(Record), reinterpret_cast<const void*>(sizeof(float) * 3));
            // With an element buffer bound, the last argument is an offset into that buffer, so
            // null means starting at the first index.
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // If the element buffer stayed bound, a later indexed draw that passes a client
            // pointer would have that pointer taken as an offset.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        });
    state.counters["covered_pixels"] = double(scene.dib.Covered());
    scene.Frame([&] { glDeleteBuffers(2, buffers); });
}

}  // namespace

// Wall time decides how many iterations are run, and CPU time is summed over the process, so the
// renderer's own threads are counted. Five repetitions show the spread between runs.
BENCHMARK(BM_DrawerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK(BM_PlainVertexBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK(BM_IndexedReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5);
