// JSON parsing and glTF loading throughput on a generated model of many vertices.
#include "formats/json_value.h"
#include "json_document.h"
#include "model/gltf_asset.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kVertices = 200000;

// A GLB of one triangle list: positions, normals and 32-bit indices in the binary chunk.
const std::vector<uint8_t>& glbFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<float> streams(kVertices * 6);
        for (size_t v = 0; v < kVertices; ++v) {
            streams[v * 3] = float(v % 1000);
            streams[v * 3 + 1] = float(v / 1000);
            streams[v * 3 + 2] = float(v % 7);
            streams[kVertices * 3 + v * 3 + 2] = 1;
        }
        std::vector<uint32_t> indices;
        for (uint32_t v = 0; v + 2 < kVertices; v += 3)
            indices.insert(indices.end(), {v, v + 1, v + 2});
        std::string binary(streams.size() * 4 + indices.size() * 4, '\0');
        std::memcpy(binary.data(), streams.data(), streams.size() * 4);
        std::memcpy(binary.data() + streams.size() * 4, indices.data(), indices.size() * 4);
        const std::string streamBytes = std::to_string(kVertices * 12);
        std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(binary.size()) +
                           R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + streamBytes +
                           R"(},{"buffer":0,"byteOffset":)" + streamBytes + R"(,"byteLength":)" + streamBytes +
                           R"(},{"buffer":0,"byteOffset":)" + std::to_string(kVertices * 24) + R"(,"byteLength":)" +
                           std::to_string(indices.size() * 4) +
                           R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
                           std::to_string(kVertices) +
                           R"(,"type":"VEC3"},{"bufferView":1,"componentType":5126,"count":)" +
                           std::to_string(kVertices) +
                           R"(,"type":"VEC3"},{"bufferView":2,"componentType":5125,"count":)" +
                           std::to_string(indices.size()) +
                           R"(,"type":"SCALAR"}],"meshes":[{"primitives":[{"attributes":)"
                           R"({"POSITION":0,"NORMAL":1},"indices":2}]}],"nodes":[{"mesh":0}]})";
        json.resize((json.size() + 3) / 4 * 4, ' ');
        std::string glb = "glTF";
        const auto word = [&](uint32_t value) { glb.append(reinterpret_cast<const char*>(&value), 4); };
        word(2);
        word(uint32_t(12 + 8 + json.size() + 8 + binary.size()));
        word(uint32_t(json.size()));
        word(0x4E4F534A);
        glb += json;
        word(uint32_t(binary.size()));
        word(0x004E4942);
        glb += binary;
        return std::vector<uint8_t>(glb.begin(), glb.end());
    }();
    return file;
}

// The parse alone: a reader that builds a tree is timed building it, not taking it down.
// The tree of the iteration before is kept while the next is read and freed with the clock
// stopped, so that the heap is not handed back to the system and taken again each time.
void BM_JsonParse(benchmark::State& state)
{
    const std::string& text = qv::bench::nodesDocument();
    qv::json::Value kept;
    for (auto _ : state) {
        qv::json::Value value;
        benchmark::DoNotOptimize(qv::json::parseText(text, value, nullptr));
        state.PauseTiming();
        kept = std::move(value);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

void BM_GltfLoadGlb(benchmark::State& state)
{
    const std::vector<uint8_t>& file = glbFile();
    const qv::gltf::ReadFile files = [&file](const std::string&, std::vector<uint8_t>& bytes, std::string*) {
        bytes = file;
        return true;
    };
    for (auto _ : state) {
        qv::gltf::Asset asset;
        benchmark::DoNotOptimize(qv::gltf::load("bench.glb", files, asset, nullptr, {}));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_GltfLoadGlb)->Unit(benchmark::kMillisecond);

} // namespace
