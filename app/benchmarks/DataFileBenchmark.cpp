// PlaceInfo.csv of 1,000,000 instance records and PartsList.csv of 200,000 entries: read on 1 and 8
// threads, and written; lines per second. Run by hand: build/bin/bench_app_datafiles (--help).
// Process CPU time is reported beside wall time, since the machine may be shared.
// A read needs about 500 MB of fresh memory for a million records. The second argument 1 ("warm") reads
// once before timing, into memory the process keeps, so the figure is the reader's own; with 0 the
// timed read takes fresh pages, which is the program's first read only when the case runs alone in its
// process (--benchmark_filter='ReadPlaceInfo/8/0'), and where page faults are slow (virtual machines)
// they dominate it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <omp.h>
#include <unistd.h>

#include <climits>
#include <cmath>

#include <filesystem>
#include <string>

#include "kyfoundation/Strings.h"
#include "kyfoundation/TextFile.h"
#include "kywin32/Utf16.h"
#include "merovant/PartsAssy.h"
#include "merovant/PartsListFile.h"
#include "merovant/PlaceInfoFile.h"

namespace {

// Freed memory stays with the process: no trimming and no separate mappings for large blocks.
const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    return true;
}();

constexpr int kPlaceLines = 1000000;
constexpr int kPartsLines = 200000;

const std::filesystem::path& Folder()
{
    // Never destroyed: the exit handler that removes it runs after the statics are gone.
    static const std::filesystem::path* folder = [] {
        auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("ky-datafile-bench-" + std::to_string(getpid())));
        std::filesystem::create_directories(*p);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return p;
    }();
    return *folder;
}

// A document of kPartsLines parts, placed kPlaceLines times in an assembly tree of depth two.
const C3DPlaceDataList& Document()
{
    static const C3DPlaceDataList records = [] {
        std::vector<std::shared_ptr<PartsAssy>> parts(kPartsLines);
        for (int i = 0; i < kPartsLines; ++i) {
            parts[i] = std::make_shared<PartsAssy>();
            parts[i]->m_id = L"parts" + std::to_wstring(i);
            parts[i]->m_name =
                L"\u30dc\u30eb\u30c8 M" + std::to_wstring(3 + i % 20) + L" x " + std::to_wstring(10 + i % 90);
            parts[i]->m_file = parts[i]->m_id + L".3dm";
            parts[i]->m_attrs = {{L"Material", L"SS400"}, {L"Maker", L"M" + std::to_wstring(i % 13)}};
        }
        C3DPlaceDataList out;
        out.reserve(kPlaceLines);
        for (int i = 0; i < kPlaceLines; ++i) {
            auto record = std::make_shared<C3DPlaceData_Instance>();
            record->m_pPartsAssy = parts[i % kPartsLines];
            record->m_partsId = record->m_pPartsAssy->m_id;
            record->m_instanceId = L"instance" + std::to_wstring(i + 1);
            record->m_parentId = i < 1000 ? L"" : L"instance" + std::to_wstring(i % 1000 + 1);
            const double a = i * 0.001;
            record->m_xform.m_xform[0][0] = std::cos(a);
            record->m_xform.m_xform[0][1] = -std::sin(a);
            record->m_xform.m_xform[1][0] = std::sin(a);
            record->m_xform.m_xform[1][1] = std::cos(a);
            record->m_xform.m_xform[0][3] = 12.5 * (i % 977);
            record->m_xform.m_xform[1][3] = -3.25 * (i % 131);
            record->m_xform.m_xform[2][3] = 1e-3 * i;
            out.push_back(record);
        }
        return out;
    }();
    return records;
}

std::wstring PlacePath()
{
    return kywin32::FromFsPath(Folder() / "PlaceInfo.csv");
}
std::wstring PartsPath()
{
    return kywin32::FromFsPath(Folder() / "PartsList.csv");
}

// The parts-list instances alone: one record per entry.
const C3DPlaceDataList& PartsRecords()
{
    static const C3DPlaceDataList records(Document().begin(), Document().begin() + kPartsLines);
    return records;
}

void Prepare()
{
    static const bool done = [] {
        if (!WritePlaceInfoFile(PlacePath(), Document()) || !WritePartsListFile(PartsPath(), PartsRecords(), {}, false))
            std::abort();
        return true;
    }();
    (void)done;
}

void Lines(benchmark::State& state, int lines)
{
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines, benchmark::Counter::kIsRate);
}

void BM_ReadPlaceInfo(benchmark::State& state)
{
    Prepare();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    if (state.range(1)) {
        C3DPlaceDataList records;
        ReadPlaceInfoFile(PlacePath(), records);
    }
    for (auto _ : state) {
        C3DPlaceDataList records;
        if (!ReadPlaceInfoFile(PlacePath(), records) || records.size() != kPlaceLines)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records.data());
        state.PauseTiming();
        records.clear();  // freeing a million records is not the reader's time
        state.ResumeTiming();
    }
    Lines(state, kPlaceLines);
}

// The file read and split into lines alone: what a reader does before the parse. range(1) picks the file.
void BM_ReadLines(benchmark::State& state)
{
    Prepare();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const bool place = state.range(1) == 0;
    const int lines = place ? kPlaceLines : kPartsLines;
    std::string path;
    Ky::ConvertUnicode2MBS(place ? PlacePath() : PartsPath(), path);
    for (auto _ : state) {
        Ky::KyuTextFileReader reader;
        if (!reader.Read(path) || reader.GetLineNum() != static_cast<std::size_t>(lines) + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.GetLine(1));
    }
    Lines(state, lines);
}

void BM_WritePlaceInfo(benchmark::State& state)
{
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const auto& records = Document();
    for (auto _ : state)
        if (!WritePlaceInfoFile(PlacePath(), records)) state.SkipWithError("write failed");
    Lines(state, kPlaceLines);
}

// Reads into records that link no entry yet, as after the placement file's read; letting the last
// read's entries go is not the reader's time.
void BM_ReadPartsList(benchmark::State& state)
{
    Prepare();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    C3DPlaceDataList records;
    for (const auto& source : PartsRecords()) {
        auto record = std::make_shared<C3DPlaceData_Instance>();
        record->m_partsId = static_cast<const C3DPlaceData_Instance&>(*source).m_partsId;
        records.push_back(record);
    }
    auto unlink = [&] {
        for (auto& record : records) static_cast<C3DPlaceData_Instance&>(*record).m_pPartsAssy.reset();
    };
    if (state.range(1)) {
        ReadPartsListFile(PartsPath(), records, {});
        unlink();
    }
    for (auto _ : state) {
        if (!ReadPartsListFile(PartsPath(), records, {})) state.SkipWithError("read failed");
        state.PauseTiming();
        unlink();
        state.ResumeTiming();
    }
    Lines(state, kPartsLines);
}

void BM_WritePartsList(benchmark::State& state)
{
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const auto& records = PartsRecords();
    for (auto _ : state)
        if (!WritePartsListFile(PartsPath(), records, {}, false)) state.SkipWithError("write failed");
    Lines(state, kPartsLines);
}

}  // namespace

BENCHMARK(BM_ReadPlaceInfo)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ReadLines)
    ->ArgNames({"threads", "parts"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_WritePlaceInfo)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ReadPartsList)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_WritePartsList)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
