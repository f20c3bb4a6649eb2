// The text reader and writer on a 200 MB file, with 1 and 8 threads, against a plain
// single-threaded line split and write. Run by hand: build/bin/bench_foundation_textfile
// Fresh 200 MB buffers cost a page fault per 4 KiB page; where faults are slow (virtual machines),
// GLIBC_TUNABLES=glibc.malloc.hugetlb=1 lets malloc use transparent huge pages.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyfoundation/TextFile.h"

namespace {

constexpr std::size_t kFileBytes = 200u << 20;

// Parts-list-like CSV lines of varying length, CR LF ended.
const std::vector<std::string>& SampleLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::size_t total = 0;
        for (unsigned i = 0; total < kFileBytes; ++i) {
            std::string line = std::to_string(i) + ",PART-" + std::to_string(i * 7919 % 100000) + ",Bolt M" +
                               std::to_string(3 + i % 20) + " x " + std::to_string(10 + i % 90) + "," +
                               std::to_string(1 + i % 12) + "," + std::string(i % 40, 'x');
            total += line.size() + 2;
            out.push_back(std::move(line));
        }
        return out;
    }();
    return lines;
}

class Lines : public Ky::KyuTextFileWriter {
protected:
    std::size_t OnGetLineNum() const override { return SampleLines().size(); }
    std::string OnGetLine(std::size_t i) const override { return SampleLines()[i]; }
};

const std::string& SampleFile()
{
    static const std::string path = [] {
        const auto p =
            std::filesystem::temp_directory_path() / ("ky-textfile-bench-" + std::to_string(getpid()) + ".csv");
        if (!Lines().Write(p.string())) std::abort();
        std::atexit([] { std::filesystem::remove(SampleFile()); });
        return p.string();
    }();
    return path;
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(SampleFile()));
}

void BM_Reader(benchmark::State& state)
{
    const std::string& path = SampleFile();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ky::KyuTextFileReader reader;
        if (!reader.Read(path)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.GetLineNum());
    }
    SetBytes(state);
}

// One reader read again and again: its buffer is reused, so no fresh pages are mapped.
void BM_ReaderReused(benchmark::State& state)
{
    const std::string& path = SampleFile();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    Ky::KyuTextFileReader reader;
    reader.Read(path);  // maps the buffer once
    for (auto _ : state) {
        if (!reader.Read(path)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.GetLineNum());
    }
    SetBytes(state);
}

// The plain way: std::getline into strings, one thread.
void BM_PlainGetline(benchmark::State& state)
{
    const std::string& path = SampleFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines.size());
    }
    SetBytes(state);
}

// A plain in-memory split: one read, then memchr for line feeds, one thread.
void BM_PlainSplit(benchmark::State& state)
{
    const std::string& path = SampleFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> buffer(std::filesystem::file_size(path) + 1);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size() - 1));
        std::vector<const char*> lines{buffer.data()};
        char* const end = buffer.data() + buffer.size() - 1;
        for (char* p = buffer.data(); (p = static_cast<char*>(std::memchr(p, '\n', end - p))) != nullptr;) {
            *p = '\0';
            if (p > buffer.data() && p[-1] == '\r') p[-1] = '\0';
            lines.push_back(++p);
        }
        benchmark::DoNotOptimize(lines.size());
    }
    SetBytes(state);
}

void BM_Writer(benchmark::State& state)
{
    SampleFile();
    const auto path = std::filesystem::temp_directory_path() / ("ky-textfile-bench-out-" + std::to_string(getpid()));
    omp_set_num_threads(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!Lines().Write(path.string())) state.SkipWithError("write failed");
    std::filesystem::remove(path);
    SetBytes(state);
}

// The plain way: an ofstream fed line by line, one thread.
void BM_PlainWrite(benchmark::State& state)
{
    SampleFile();
    const auto path = std::filesystem::temp_directory_path() / ("ky-textfile-bench-plain-" + std::to_string(getpid()));
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : SampleLines()) out << line << "\r\n";
    }
    std::filesystem::remove(path);
    SetBytes(state);
}

}  // namespace

BENCHMARK(BM_Reader)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderReused)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGetline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Writer)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
