#pragma once
// The section of the renderer report on a model pass's last drawn frame: what it drew, how
// it lit and shaded, what it wrote, the memory it holds and its warnings; and the line on
// the smoke and flames it drew.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

struct ModelPassRecord {
    bool asked = false;
    bool drawn = false;
    std::string whyNot;
    uint32_t instances = 0, calls = 0, depthFirst = 0, transparent = 0, wire = 0, exhausts = 0;
    uint32_t oneSamplerCalls = 0; // opaque calls through the one-sampler program (Direct3D 12)
    uint64_t triangles = 0;
    // A pass that counts its parts: the calls of a cross-fade's two levels and the material
    // bindings its calls took.
    bool partsCounted = false;
    uint32_t fadeCalls = 0, materialBinds = 0;
    uint32_t shadowCalls = 0, shadowSlices = 0;
    uint32_t shadowSide = 4096; // the slices' side in texels
    uint32_t shadowsKept = 0;   // of the slices, those kept as drawn the frame before
    std::string shadowNote;     // printed right after the shadow map's size
    // A pass whose slices are the layers of one array says its layers and what was refused.
    bool shadowArray = false;
    uint32_t shadowLayers = 0;
    std::string shadowArrayNote;
    // The CPU's milliseconds by part summed over the frames since the report last read them.
    std::map<std::string, double> cpuParts;
    uint64_t cpuFrames = 0;
    std::string light;
    uint64_t skyCaptures = 0, skyKey = 0;
    std::string screen, floor, lens, photograph;
    bool debugView = false; // one debug view shades every call alike
    uint32_t opaqueCalls = 0, seeThroughCalls = 0;
    std::string firstOpaque, firstSeeThrough;
    bool linearRadiance = false;
    uint32_t samples = 1;
    struct Asset {
        std::string name;
        uint64_t streamBytes = 0, textureBytes = 0;
    };
    std::vector<Asset> assets;
    uint32_t bc7 = 0, bc5 = 0, rgba8 = 0;
    std::vector<uint64_t> paintBytes;
    uint64_t liveriesAhead = 0, paintsMade = 0;
    double liveriesMs = 0, paintsMs = 0;
    // The pass's screen-sized targets: width, height and bytes a texel each.
    struct Target {
        uint32_t width = 0, height = 0, texelBytes = 0;
    };
    std::vector<Target> targets;
    bool budgetKnown = false; // the adapter told its local memory's use and budget
    uint64_t budgetUsage = 0, budget = 0;
    std::vector<std::string> warnings;
    std::string effectsWhyNot;
    uint32_t puffs = 0, ribbonPieces = 0, flames = 0, streakQuads = 0;
};

// Every line with its line feed; a pass never asked, or one that cannot draw, says only so.
std::string modelPassReport(const ModelPassRecord& pass);
// Its parts: what it drew, lit, shaded and wrote (or that it was never asked, or cannot
// draw), and a line per warning.
std::string modelPassDrawnReport(const ModelPassRecord& pass);
std::string modelPassWarnings(const ModelPassRecord& pass);
// The memory line and a line per asset on the device.
std::string modelPassMemoryReport(const ModelPassRecord& pass);
// What was refused of a shadow array: empty when nothing, else "; " and the whole array
// refused, the tries that made none and the last reason.
std::string shadowArrayNote(bool wholeRefused, uint64_t triesWithNone, const std::string& lastReason);
// "  smoke and flames: ..." with its line feed.
std::string effectsLine(const ModelPassRecord& pass);

} // namespace qv
