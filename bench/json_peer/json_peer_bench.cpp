// The JSON reader beside RapidJSON and simdjson on the same documents made here: each
// iteration parses a document with ours and then with each peer, back to back, and the
// `vs_rapidjson` and `vs_simdjson` counters are the peer's time over ours (1.0: as fast;
// below 1: slower). Only the parse is timed: ours and RapidJSON's trees are freed outside
// the timed parts. simdjson's parser keeps its document in memory it reuses, as it is meant
// to be used. RapidJSON reads with its default flags, its fastest, whose numbers may differ
// from the nearest double in the last place; ours are always the nearest.

#include "formats/json_value.h"
#include "json_document.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <time.h>

#include <memory>
#include <string>

namespace {

// The thread's own CPU time: the machine may be busy with other work, which wall time
// would count against whichever reader it happened to interrupt.
double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double megabytesPerSecond(const benchmark::State& state, size_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) * double(state.iterations()) / seconds / 1e6 : 0.0;
}

void parseBesidePeers(benchmark::State& state, const std::string& text)
{
    const simdjson::padded_string padded(text);
    simdjson::dom::parser simdParser;
    double ours = 0, rapid = 0, simd = 0;
    // Each tree is kept while the next is read, so that the heap is not handed back to the
    // system and taken again each time.
    qv::json::Value keptValue;
    std::unique_ptr<rapidjson::Document> keptDocument;
    for (auto _ : state) {
        double start = threadSeconds();
        qv::json::Value value;
        if (!qv::json::parseText(text, value, nullptr))
            state.SkipWithError("ours failed");
        ours += threadSeconds() - start;
        keptValue = std::move(value);

        start = threadSeconds();
        auto document = std::make_unique<rapidjson::Document>();
        if (document->Parse(text.data(), text.size()).HasParseError())
            state.SkipWithError("RapidJSON failed");
        rapid += threadSeconds() - start;
        keptDocument = std::move(document);

        start = threadSeconds();
        simdjson::dom::element root;
        if (simdParser.parse(padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson failed");
        simd += threadSeconds() - start;
        benchmark::DoNotOptimize(root);
    }
    state.counters["vs_rapidjson"] = ours > 0 ? rapid / ours : 0.0;
    state.counters["vs_simdjson"] = ours > 0 ? simd / ours : 0.0;
    state.counters["ours_MB/s"] = megabytesPerSecond(state, text.size(), ours);
    state.counters["rapidjson_MB/s"] = megabytesPerSecond(state, text.size(), rapid);
    state.counters["simdjson_MB/s"] = megabytesPerSecond(state, text.size(), simd);
}

void BM_JsonNodesBesidePeers(benchmark::State& state)
{
    parseBesidePeers(state, qv::bench::nodesDocument());
}
BENCHMARK(BM_JsonNodesBesidePeers)->Unit(benchmark::kMillisecond);

void BM_JsonNumbersBesidePeers(benchmark::State& state)
{
    parseBesidePeers(state, qv::bench::numbersDocument());
}
BENCHMARK(BM_JsonNumbersBesidePeers)->Unit(benchmark::kMillisecond);

} // namespace
