// Upsampling passes whose every allocation inside a parallel region fails: each pass must come out as
// std::bad_alloc (exit 0), never end the process. Exit 1: a pass did not throw; 2: another exception.
#include <kyvoxel/IncreaseVoxel.h>
#include <omp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_failInParallel{false};

}  // namespace

void* operator new(std::size_t size)
{
    if (g_failInParallel.load() && omp_in_parallel()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main()
{
    omp_set_dynamic(0);
    omp_set_num_threads(4);
    auto source = Ky::MakeVoxel<float, 1>();
    // Large enough that each pass opens a team (above the loop policy's threshold).
    source->Resize({33, 33, 11});
    const struct {
        const char* name;
        Ky::InterpolationType type;
        std::size_t axis;
    } passes[] = {// along x: the tables each thread makes of its line; along z: the spline coefficients of each line
                  {"nearest", Ky::InterpolationType::Nearest, 0},
                  {"linear", Ky::InterpolationType::Linear, 0},
                  {"spline", Ky::InterpolationType::CubicSpline, 2}};
    for (const auto& pass : passes) {
        auto destination = Ky::MakeVoxel<float, 1>();
        g_failInParallel = true;
        try {
            Ky::IncreaseVoxelAxis<float, 1>(source->GetArray(), *destination, pass.type, 3, pass.axis);
            g_failInParallel = false;
            std::fprintf(stderr, "%s: no std::bad_alloc\n", pass.name);
            return 1;
        } catch (const std::bad_alloc&) {
            g_failInParallel = false;
        } catch (...) {
            g_failInParallel = false;
            return 2;
        }
    }
    return 0;
}
