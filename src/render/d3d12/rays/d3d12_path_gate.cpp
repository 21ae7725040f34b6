#include "render/d3d12/rays/d3d12_path_gate.h"

#include "base/fnv64.h"
#include "base/format_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

constexpr size_t kBlockWords = sizeof(ModelFrame) / 4;
constexpr size_t kKeyedDraws = 127;

struct FieldRun {
    const char* name;
    uint32_t first;
    uint32_t words;
};

constexpr FieldRun kFieldRuns[] = {
    {"R", 0, 12},           {"proj", 12, 4},    {"depth", 16, 4},   {"sun", 20, 4},     {"sunE", 24, 4},
    {"ground", 28, 4},      {"env", 32, 4},     {"show", 36, 4},    {"misc", 40, 4},    {"viewport", 44, 4},
    {"ao", 48, 4},          {"texel", 52, 4},   {"floor", 56, 4},   {"lens", 60, 4},    {"photo", 64, 4},
    {"edge", 68, 4},        {"picture", 72, 4}, {"glow", 76, 4},    {"light", 80, 256}, {"lightGrid", 336, 8},
    {"consoleFog", 344, 8}, {"rt", 352, 4},     {"rt2", 356, 4},    {"rt3", 360, 4},    {"rt4", 364, 4},
    {"rt5", 368, 4},        {"rt6", 372, 4},    {"rt7", 376, 4},    {"rt8", 380, 4},    {"rt9", 384, 4},
    {"rt10", 388, 4},       {"filter", 392, 4}, {"prev", 396, 20},  {"nrd", 416, 4},    {"sharc", 420, 16},
    {"dbg", 436, 4},        {"rtxdi", 440, 24}, {"water", 464, 88},
};

void zero(Float4& row)
{
    row = {};
}

void hashBytes(Fnv64& hash, const void* data, size_t count)
{
    hash.bytes(static_cast<const uint8_t*>(data), count);
}

} // namespace

PathLampMode pathLampModeOf(const std::string& word)
{
    if (word == "restir")
        return PathLampMode::Restir;
    if (word == "permute")
        return PathLampMode::Permute;
    if (word == "ris")
        return PathLampMode::Ris;
    if (word == "ris8")
        return PathLampMode::Ris8;
    return PathLampMode::Auto;
}

uint8_t pathHitViewOf(const std::string& word)
{
    static const char* const kViews[] = {"off", "albedo", "roughness", "metal", "normal", "sun", "bounce", "depth_gap"};
    for (uint8_t i = 0; i < 8; ++i)
        if (word == kViews[i])
            return i;
    return 0;
}

ModelFrame maskFrameBlock(const ModelFrame& block)
{
    ModelFrame masked = block;
    for (Float4* row :
         {&masked.mfPrev0, &masked.mfPrev1, &masked.mfPrev2, &masked.mfPrevProj, &masked.mfPrevOn, &masked.mfNrd,
          &masked.mfSharc0, &masked.mfSharc1, &masked.mfSharc2, &masked.mfSharc3, &masked.mfRtxdi0, &masked.mfRtxdi1,
          &masked.mfRtxdi2, &masked.mfRtxdi3, &masked.mfRtxdi4, &masked.mfRtxdi5})
        zero(*row);
    masked.mfRt2[2] = 0.0f;
    masked.mfRt9[1] = 0.0f;
    masked.mfDbg[2] = 0.0f;
    masked.mfProj[2] = 0.0f;
    masked.mfProj[3] = 0.0f;
    return masked;
}

uint64_t pathModelsKey(const PathGateFrame& frame)
{
    Fnv64 hash;
    const size_t count = std::min(frame.draws.size(), kKeyedDraws);
    for (size_t d = 0; d < count; ++d) {
        const PathDrawRecord& record = frame.draws[d];
        for (int i = 0; i < 8; ++i)
            hash.byte(uint8_t(record.key >> (8 * i)));
        hashBytes(hash, record.placement.data(), sizeof(record.placement));
        for (const std::span<const uint8_t>& list : record.lists)
            hashBytes(hash, list.data(), list.size() / 4 * 4);
        for (const uint32_t word : record.lookWords)
            hash.u32(word);
        hashBytes(hash, record.lookBytes.data(), record.lookBytes.size());
    }
    if (frame.lightGrid)
        hashBytes(hash, frame.lightRows.data(), frame.lightRows.size_bytes());
    return hash.value;
}

uint64_t pathViewKey(const ModelFrame& masked, const PathGateFrame& frame, uint64_t modelsAndLights)
{
    Fnv64 hash;
    hashBytes(hash, &masked, sizeof(masked));
    for (const uint32_t word : frame.placementWords)
        hash.u32(word);
    hashBytes(hash, frame.viewport.data(), sizeof(frame.viewport));
    hashBytes(hash, frame.scissor.data(), sizeof(frame.scissor));
    for (int i = 0; i < 8; ++i)
        hash.byte(uint8_t(modelsAndLights >> (8 * i)));
    return hash.value;
}

std::string frameBlockFieldName(uint32_t word)
{
    for (const FieldRun& run : kFieldRuns)
        if (word >= run.first && word < run.first + run.words)
            return std::string(run.name) + "[" + std::to_string(word - run.first) + "]";
    return "float " + std::to_string(word);
}

std::string subsampleText(bool asked, bool rayReconstruction, bool plainRisLamps, bool accumulating, bool subMade)
{
    if (!asked)
        return "every pixel traced (debug.pt_subsample off)";
    if (!rayReconstruction)
        return "every pixel traced: three of four only where Ray Reconstruction denoises";
    if (!plainRisLamps)
        return "every pixel traced: three of four only where plain RIS lights the lamps (ReSTIR DI's reuse wants "
               "every pixel's reservoir)";
    if (accumulating)
        return "every pixel traced: a still view's mean (debug.pt_accumulate)";
    if (!subMade)
        return "every pixel traced: its program was not made";
    return {};
}

bool plainPathWanted(const PlainPathAsk& ask, uint32_t flags, const ModelFrame& block)
{
    if (ask.worldInTopLevel || ask.programs == 2)
        return false;
    if (ask.programs == 1)
        return true;
    constexpr uint32_t kFree = kPtBounces | kPtCache | kPtNrdIn | kPtNrdOut | kPtRr | kPtFirefly | kPtEmit | kPtMovers;
    constexpr uint32_t kPlain = kPtMis | kPtRis | kPtCones | kPtMirrors;
    return ask.cacheFillMean && ask.cacheStudyOff && !ask.cacheCounts && (flags & ~kFree) == kPlain &&
           block.mfShow[0] == 0.0f && block.mfTexel[2] <= 0.5f && block.mfDbg[0] <= 0.0f && block.mfDbg[1] == 0.0f &&
           block.mfDbg[2] == 0.0f;
}

std::string PathTracerGate::firstReason(const PathSettings& settings, const PathGateFrame& frame) const
{
    if (!settings.pathOn()) {
        if (settings.asked && !settings.advancedMode)
            return "asked, and this mode never draws it: it is the advanced mode's";
        if (settings.asked)
            return "held off by the ray-tracing switch (renderer.ray_tracing off)";
        return "off (renderer.path_tracing)";
    }
    if (!frame.softwareRays && (!frame.dxil || !frame.inlineRays))
        return "the backend traces no rays: it takes Direct3D 12, DXIL and inline ray queries (DXR 1.1)";
    if (!frame.advancedWorld)
        return "not the advanced world: it lights by the stage's sky and sun through the atmosphere, in linear light";
    if (!frame.opaqueLitByFrame)
        return "no opaque call is shaded by the frame's light (every one by the console's)";
    if (frame.samples > 1)
        return std::to_string(frame.samples) +
               " samples a pixel (modern.msaa): it takes one - modern.msaa 1, or DLSS, which draws the world at one";
    if (!frame.programs)
        return "its programs: " + (frame.programsFailure.empty() ? std::string("not made") : frame.programsFailure);
    if (!frame.topLevelWithTable)
        return "no top level with its geometry table this frame";
    const int32_t x = int32_t(frame.viewport[0]), y = int32_t(frame.viewport[1]);
    const uint32_t w = uint32_t(frame.viewport[2]), h = uint32_t(frame.viewport[3]);
    if (x != 0 || y != 0 || w != frame.targetWidth || h != frame.targetHeight)
        return strprintf("the world's viewport (%d,%d %ux%u) is not the whole of its target (%ux%u; the G-buffer is "
                         "the viewport's)",
                         x, y, w, h, frame.targetWidth, frame.targetHeight);
    return {};
}

void PathTracerGate::gate(const PathSettings& settings, const PathGateFrame& frame, ModelFrame& block)
{
    samplesText_ = settings.msaa <= 1 ? std::string("one sample a pixel")
                                      : "one sample a pixel (modern.msaa " + std::to_string(settings.msaa) +
                                            " keeps its value for when the path is off)";
    reason_ = firstReason(settings, frame);
    on_ = reason_.empty();
    accumulating_ = on_ && settings.accumulate && frame.typedUavLoads;
    if (!settings.accumulate)
        notAccumulating_ = "not accumulating (debug.pt_accumulate off)";
    else if (!frame.typedUavLoads)
        notAccumulating_ = "not accumulating: the device cannot read back the RGBA32_FLOAT mean where it adds to it "
                           "(typed UAV loads)";
    else
        notAccumulating_.clear();

    block.mfDbg[2] = 0.0f;
    if (!on_) {
        framesInMean_ = 0;
        return;
    }
    block.mfRt10[3] = 0.0f;
    rayReconstruction_ = frame.rayReconstruction;
    lampMode_ = settings.lamps == PathLampMode::Auto ? PathLampMode::Ris : settings.lamps;
    const bool ris = plainRis(lampMode_);
    subsample_ = subsampleText(settings.subsample, rayReconstruction_, ris, accumulating_, frame.subPrograms);

    uint32_t flags = uint32_t(std::clamp(settings.bounces, 0, 15));
    const auto set = [&flags](bool on, uint32_t bit) {
        if (on)
            flags |= bit;
    };
    set(settings.cache, kPtCache);
    set(settings.matte, kPtMatte);
    set(settings.mis, kPtMis);
    set(ris, kPtRis);
    set(rayReconstruction_, kPtRr);
    set(settings.firefly && !accumulating_, kPtFirefly);
    set(subsample_.empty(), kPtSub);
    set(settings.noSun, kPtNoSun);
    set(settings.noSky, kPtNoSky);
    set(lampMode_ == PathLampMode::Ris8, kPtRisFew);
    set(settings.cones, kPtCones);
    set(settings.mirrors, kPtMirrors);
    set(settings.emitters && frame.lightGrid && frame.gridEmitters > 0 && ris, kPtEmit);
    flags |= uint32_t(settings.hitView & 7u) << kPtHitViewShift;
    set(settings.moverShade && rayReconstruction_ && !accumulating_ && !subsample_.empty() && frame.movingBodies > 0 &&
            frame.moverPrograms,
        kPtMovers);
    flags_ = flags;
    block.mfDbg[3] = float(flags);
    studyView_ = settings.hitView != 0 || (settings.cacheView >= 1 && settings.cacheView <= 3);
    programChoice_ = settings.programs;

    if (accumulating_) {
        accumulate(frame, block);
        return;
    }
    lastView_ = 0;
    framesInMean_ = 0;
}

void PathTracerGate::accumulate(const PathGateFrame& frame, ModelFrame& block)
{
    const uint64_t models = pathModelsKey(frame);
    const ModelFrame masked = maskFrameBlock(block);
    const uint64_t view = pathViewKey(masked, frame, models);
    const bool sized = frame.pathLight && frame.pathLightWidth == uint32_t(frame.viewport[2]) &&
                       frame.pathLightHeight == uint32_t(frame.viewport[3]);
    const bool goesOn = view == lastView_ && framesInMean_ > 0 && sized;
    if (!goesOn) {
        ++restarts_;
        std::string why = framesInMean_ == 0 ? "begun" : "the models or the lights moved";
        // A new mean has nothing to compare with: only a running one names what moved.
        if (framesInMean_ > 0) {
            uint32_t now[kBlockWords], was[kBlockWords];
            std::memcpy(now, &masked, sizeof(now));
            std::memcpy(was, &lastMasked_, sizeof(was));
            for (uint32_t i = 0; i < kBlockWords; ++i)
                if (now[i] != was[i]) {
                    why = "the frame's " + frameBlockFieldName(i) + " moved";
                    break;
                }
            if (view != lastView_ && why == "the models or the lights moved" && models == lastModels_)
                why = "the lens or the viewport moved";
        }
        lastRestart_ = why;
        framesInMean_ = 0;
    }
    lastMasked_ = masked;
    lastModels_ = models;
    lastView_ = view;
    block.mfDbg[2] = float(framesInMean_ + 1);
}

} // namespace qv
