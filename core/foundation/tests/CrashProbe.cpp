// Crashes in a process of its own with a crash dumper installed, so that tests can read the dump.
//   kyfoundation_crash_probe file <dump path>    the file dumper, then a fault
//   kyfoundation_crash_probe removed <dump path> the file dumper, removed again, then a fault
//   kyfoundation_crash_probe double-free <dump path> the file dumper, then a block freed twice (glibc aborts)
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kyfoundation/CrushDumper.h"
#include "windows.h"

// A write to a read-only page: a real access violation that no sanitizer intercepts first.
__attribute__((noinline)) void ProbeFault()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// The heap's own check aborts inside free, holding the heap's lock (taken once a second thread has run, as in
// the program): a handler that allocates waits for ever. The block is too large for the per-thread caches, and
// a guard after it keeps it from the top chunk.
__attribute__((noinline)) void ProbeDoubleFree()
{
    std::thread([] {}).join();
    void* volatile block = std::malloc(4000);
    void* volatile guard = std::malloc(4000);
    std::free(block);
    std::free(block);
    std::free(guard);  // not reached; not a tail call either, so this frame stays on the stack
}

__attribute__((noinline)) int ProbeCaller()
{
    ProbeFault();
    return 1;  // not a tail call: this frame stays on the stack
}

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const std::wstring path = kywin32::FromUtf8(argv[2]);
    Ky::KywCrushDumper::SetCrushDumpHandler(std::make_shared<Ky::KywCrushFileDumper>(path.c_str()));
    if (std::strcmp(argv[1], "removed") == 0)
        Ky::KywCrushDumper::SetCrushDumpHandler(nullptr);
    else if (std::strcmp(argv[1], "double-free") == 0)
        ProbeDoubleFree();
    else if (std::strcmp(argv[1], "file") != 0)
        return 2;
    return ProbeCaller() + 1;
}
