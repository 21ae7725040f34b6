#include "render/d3d12/model/d3d12_pass_memory.h"

#include "base/format_text.h"

namespace qv {
namespace {

constexpr double kMb = 1.0 / 1048576.0;
constexpr uint64_t kCacheBufferBytes = 96ull << 20;
constexpr uint64_t kFixedBytes = 3ull << 19; // 1.5 MiB

const char* plural(size_t count)
{
    return count == 1 ? "" : "s";
}

} // namespace

uint64_t modelPassTargetBytes(const ModelPassMemory& memory)
{
    uint64_t bytes = 0;
    for (const ModelPassMemory::Target& target : memory.targets)
        bytes += uint64_t(target.width) * target.height * target.bytesPerTexel;
    if (memory.cacheBuffer)
        bytes += kCacheBufferBytes;
    return bytes + memory.shadowLayers * uint64_t(memory.shadowSide) * memory.shadowSide * 4 + memory.lampListBytes +
           kFixedBytes;
}

std::string describeModelPassMemory(const ModelPassMemory& memory)
{
    uint64_t streams = 0, textures = 0, paints = 0;
    for (const ModelPassMemory::Asset& asset : memory.assets) {
        streams += asset.streamBytes;
        textures += asset.textureBytes;
    }
    for (const uint64_t bytes : memory.paintBytes)
        paints += bytes;
    std::string text = strprintf("  memory: %zu asset%s, streams %.1f MB, textures %.1f MB (%u BC7, %u BC5, %u "
                                 "RGBA8); %zu paint%s %.1f MB (idle "
                                 "ones let go past %.0f MB); the pass's own targets %.1f MB",
                                 memory.assets.size(), plural(memory.assets.size()), double(streams) * kMb,
                                 double(textures) * kMb, memory.bc7, memory.bc5, memory.rgba8, memory.paintBytes.size(),
                                 plural(memory.paintBytes.size()), double(paints) * kMb, 256.0,
                                 double(modelPassTargetBytes(memory)) * kMb);
    if (memory.paintsAhead > 0)
        text += strprintf("; %llu liveries made ahead in %.1f ms, %llu paints made on a frame in %.1f ms",
                          static_cast<unsigned long long>(memory.paintsAhead), memory.paintsAheadMs,
                          static_cast<unsigned long long>(memory.paintsMade - memory.paintsAhead),
                          memory.paintsMs - memory.paintsAheadMs);
    if (memory.budgetKnown)
        text += strprintf("; this process uses %.0f MB of the adapter's %.0f MB budget", double(memory.usage) * kMb,
                          double(memory.budget) * kMb);
    text += "\n";
    text += strprintf(
        "    the occlusion as made: the whole %ux%u, the half %ux%u, each kept; cleared first %llu time(s) "
        "(another view's rectangle of an earlier picture in it, or new)",
        memory.occlusionWhole[0], memory.occlusionWhole[1], memory.occlusionHalf[0], memory.occlusionHalf[1],
        static_cast<unsigned long long>(memory.firstClears));
    if (!memory.lastFirstClear.empty())
        text += ", the last at " + memory.lastFirstClear;
    text += "\n";
    for (const ModelPassMemory::Asset& asset : memory.assets)
        text += strprintf("    %s: streams %.1f MB, textures %.1f MB\n", asset.name.c_str(),
                          double(asset.streamBytes) * kMb, double(asset.textureBytes) * kMb);
    return text;
}

std::vector<ModelDumpEntry> modelDumpEntries(const ModelDumpTextures& t)
{
    std::vector<ModelDumpEntry> entries;
    const auto add = [&entries](std::string name, const D3D12Texture* texture, uint32_t bytes, uint32_t level = 0,
                                uint32_t layer = 0) {
        entries.push_back({std::move(name), texture, level, layer, bytes});
    };
    for (uint32_t face = 0; face < 6; ++face)
        add("env_f" + std::to_string(face), t.environment, 8, 0, face);
    for (uint32_t level = 0; level < 6; ++level)
        for (uint32_t face = 0; face < 6; ++face)
            add("spec_l" + std::to_string(level) + "_f" + std::to_string(face), t.specular, 8, level, face);
    add("sh", t.harmonics, 16);
    add("dfg", t.dfg, 8);
    add("shadow0", t.shadow, 4);
    add("depthR", t.depthCopy, 4);
    add("aoRaw", t.occlusionRaw, 2);
    add("ao", t.occlusion, 4);
    add("giIn", t.light[0], 8);
    add("giOut", t.light[1], 8);
    add("giNormal", t.normals[0], 4);
    add("giNormalKept", t.normals[1], 4);
    add("lampIn", t.lamps[0], 8);
    add("lampOut", t.lamps[1], 8);
    add("ptA", t.pathGbuffer[0], 16);
    add("ptB", t.pathGbuffer[1], 16);
    add("ptLight", t.pathLight, 16);
    const char* const signals[] = {"ptDiffIn", "ptSpecIn", "ptDiffOut", "ptSpecOut"};
    for (size_t i = 0; i < 4; ++i)
        add(signals[i], t.pathSignals[i], 8);
    add("ptHit", t.pathHit, 4);
    add("ptFirst", t.pathFirst, 16);
    if (t.validation)
        add("giValidation", t.validation, 4);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const std::string kept = slot == t.current ? "" : "Kept";
        add("giZ" + kept, t.history[slot][0], 4);
        add("giMv" + kept, t.history[slot][1], 8);
        add("giAir" + kept, t.history[slot][2], 8);
    }
    add("colourCopy", t.pictureCopy, 4);
    add("smoke", t.smoke, 8);
    add("haze", t.haze, 8);
    return entries;
}

std::string dumpModelPassTextures(bool drawn, const std::vector<ModelDumpEntry>& entries,
                                  const std::function<std::string(const ModelDumpEntry&)>& dumpOne)
{
    if (!drawn)
        return "the model pass has not drawn\n";
    std::string text;
    for (const ModelDumpEntry& entry : entries)
        text += dumpOne(entry);
    return text;
}

} // namespace qv
