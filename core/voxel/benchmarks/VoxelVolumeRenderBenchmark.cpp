// The volume renderer on an off-screen 512 x 512 context, orthographic, over a 256^3 unsigned short sphere: the
// first frame (uploads and program build), later frames of the linear key 5 and the exact key 4 with 1000 and 256
// layers, against the fixed-function stack of the same number of blended RGBA-textured quads over the same eye
// rectangle. glFinish ends every frame. Also the float-to-16-bit display conversion of a 256^3 volume on 1 and 8
// threads.
#include <GL/glew.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <afxwin.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../src/VoxelHolder.h"
#include "kymodel/KymModel.h"
#include "kyrender/KyvRenderingContext.h"
#include "kytest/QtTest.h"
#include "kyvoxel/KyaVoxel.h"
#include "kyvoxel/KyvVoxelRenderer.h"

namespace {

constexpr int kSize = 512;
constexpr std::size_t kSide = 256;

// A 32-bit DIB in a memory DC and a rendering context drawing into it, one frame open for the whole run.
struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    std::unique_ptr<Ky::KyvRenderingContext> context;

    Target()
    {
        KyTest::QtApp();
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kSize;
        bmi.bmiHeader.biHeight = kSize;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
        context = std::make_unique<Ky::KyvRenderingContext>(false, 0, nullptr);
        if (!context->BeginDraw(CDC::FromHandle(dc), false)) throw std::runtime_error("no GL context");
        ON_Xform modelView(1.0);
        modelView.m_xform[0][0] = modelView.m_xform[1][1] = 2.0;
        modelView.m_xform[0][3] = modelView.m_xform[1][3] = -1.0;
        modelView.m_xform[2][3] = -0.5;
        ON_Xform projection(1.0);
        projection.m_xform[2][2] = -0.1;
        context->SetupMatrix(modelView, projection, CRect(0, 0, kSize, kSize), nullptr);
        glDisable(GL_DEPTH_TEST);
    }
};

Target& GetTarget()
{
    static Target target;
    return target;
}

const std::vector<unsigned short>& Sphere()
{
    static const std::vector<unsigned short> data = [] {
        std::vector<unsigned short> v(kSide * kSide * kSide);
        const double c = kSide / 2.0;
        for (std::size_t z = 0; z < kSide; ++z)
            for (std::size_t y = 0; y < kSide; ++y)
                for (std::size_t x = 0; x < kSide; ++x) {
                    const double r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) / c;
                    v[x + kSide * (y + kSide * z)] = r < 0.9 ? static_cast<unsigned short>(20000 + 40000 * (1 - r)) : 0;
                }
        return v;
    }();
    return data;
}

const std::array<ON_Color, 65536>& Colors()
{
    static const std::array<ON_Color, 65536> table = [] {
        std::array<ON_Color, 65536> t;
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = ON_Color(int(i >> 8), 128, 255 - int(i >> 8), i ? 8 : 0);
        return t;
    }();
    return table;
}

void Frame(Ky::KyvVoxelRenderer& renderer)
{
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Exec(GetTarget().context.get());
    glFinish();
}

std::unique_ptr<Ky::KyvVoxelRenderer> MakeRenderer(std::size_t layers, bool linear)
{
    auto renderer = std::make_unique<Ky::KyvVoxelRenderer>(layers, false, 0.0f);
    renderer->SetVolumes(Sphere().data(), {kSide, kSide, kSide}, linear);
    renderer->SetVolumeColors(Colors());
    return renderer;
}

void BM_VolumeFirstFrame(benchmark::State& state)
{
    GetTarget();
    Sphere();
    for (auto _ : state) {
        auto renderer = MakeRenderer(1000, true);
        Frame(*renderer);
    }
}
BENCHMARK(BM_VolumeFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arguments: layers, linear (key 5) or exact (key 4).
void BM_VolumeLaterFrames(benchmark::State& state)
{
    GetTarget();
    auto renderer = MakeRenderer(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    Frame(*renderer);
    for (auto _ : state) Frame(*renderer);
}
BENCHMARK(BM_VolumeLaterFrames)
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({256, 1})
    ->Args({256, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The stack: n blended quads with an RGBA 2-D texture, fixed function, over the unit square of eye space.
void BM_QuadStack(benchmark::State& state)
{
    GetTarget();
    const int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> texels(256 * 256 * 4, 40);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        for (int i = 0; i < n; ++i) {
            const float z = float(i) / float(std::max(n - 1, 1));
            glTexCoord2f(0, 0);
            glVertex3f(0, 0, z);
            glTexCoord2f(1, 0);
            glVertex3f(1, 0, z);
            glTexCoord2f(1, 1);
            glVertex3f(1, 1, z);
            glTexCoord2f(0, 1);
            glVertex3f(0, 1, z);
        }
        glEnd();
        glFinish();
    }
    glPopAttrib();
    glDeleteTextures(1, &texture);
}
BENCHMARK(BM_QuadStack)->Arg(1000)->Arg(256)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 256^3 float volume's display conversion (FillData) on the given number of threads.
void BM_FloatFillData(benchmark::State& state)
{
    auto model = Ky::KymModel::CreateModel();
    auto image = model->Create<Ky::KymRasterImage3D>();
    auto volume = Ky::MakeVoxel<float, 1>();
    volume->Resize({kSide, kSide, kSide});
    for (std::size_t i = 0; i < volume->GetArray().num_elements(); ++i)
        volume->GetArray().data()[i] = float(i % 1000) / 1000.0f;
    image->SetAnyVolumes(volume);
    auto quantizer = std::make_shared<Ky::VoxelPrimitiveQuantizerLinear>();
    const int saved = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto holder = Ky::detail::MakeVoxelHolder(image, quantizer, nullptr);
        benchmark::DoNotOptimize(holder->GetData());
    }
    omp_set_num_threads(saved);
}
BENCHMARK(BM_FloatFillData)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
