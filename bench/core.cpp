// The foundation's hot paths: draws, pooled allocation and stream reads.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/MemoryPool.h"
#include "engine/core/Random.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"

// Measures random draws, pool traffic, and integer and string reads from a memory stream. The
// input data is built before each timed loop, but a stream is used up by reading, so both stream
// benchmarks make a new one per iteration and its creation is part of their time.
static void BM_RandomNextInt(benchmark::State& state) {
    Random r;
    for (auto _ : state) benchmark::DoNotOptimize(r.NextInt(100));
}
BENCHMARK(BM_RandomNextInt);

// All blocks are taken before the first goes back, so up to 1024 are live at once.
static void BM_PoolAllocFree(benchmark::State& state) {
    MemoryPool pool(256, 128);
    std::vector<void*> blocks(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& b : blocks) b = pool.Alloc();
        for (auto& b : blocks) pool.Free(b);
    }
}
BENCHMARK(BM_PoolAllocFree)->Arg(16)->Arg(1024);

static void BM_StreamReadU32(benchmark::State& state) {
    std::vector<unsigned char> bytes(4096 * 4, 1);
    for (auto _ : state) {
        auto s = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Each read yields 0x01010101; the unsigned sum of 4096 of them simply wraps.
        std::uint32_t v = 0, sum = 0;
        while (s->ReadU32(&v)) sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StreamReadU32);

static void BM_StringLoad(benchmark::State& state) {
    std::vector<unsigned char> bytes;
    // A record is a four-byte little-endian 12 and twelve letters, so 256 records make 4096 bytes.
    for (int i = 0; i < 256; ++i) {
        bytes.insert(bytes.end(), {12, 0, 0, 0});
        bytes.insert(bytes.end(), 12, 'a');
    }
    for (auto _ : state) {
        auto s = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        String str;
        while (!s->AtEnd()) str.Load(*s);
        benchmark::DoNotOptimize(str.c_str());
    }
}
BENCHMARK(BM_StringLoad);
