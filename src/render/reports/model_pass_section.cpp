#include "render/reports/model_pass_section.h"

#include "base/format_text.h"

#include <algorithm>

namespace qv {

namespace {

const char* plural(uint64_t count)
{
    return count == 1 ? "" : "s";
}

double megabytes(uint64_t bytes)
{
    return double(bytes) / 1048576.0;
}

// The sky's faces and the levels its light is taken from.
constexpr uint32_t kSkyFace = 128, kSkyLevels = 6, kShLevel = 32;
constexpr double kIdlePaintsMb = 256;

// Each part's mean over the frames, the largest first (on equal means the name later in
// byte order first), after their sum.
std::string cpuPartsLine(const std::map<std::string, double>& parts, uint64_t frames)
{
    std::vector<std::pair<double, std::string>> means;
    double sum = 0;
    for (const auto& [name, ms] : parts) {
        means.emplace_back(ms / double(frames), name);
        sum += ms / double(frames);
    }
    std::sort(means.begin(), means.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::string text = strprintf("  cpu, ms a frame recording each part, over the %llu frames since this was last "
                                 "read: %.3f in all",
                                 (unsigned long long)frames, sum);
    for (const auto& [mean, name] : means)
        text += strprintf(", %s %.3f", name.c_str(), mean);
    return text + "\n";
}

} // namespace

std::string shadowArrayNote(bool wholeRefused, uint64_t triesWithNone, const std::string& lastReason)
{
    if (!wholeRefused && triesWithNone == 0)
        return {};
    std::string text = "; ";
    if (wholeRefused)
        text += "the whole array refused";
    if (wholeRefused && triesWithNone != 0)
        text += ", ";
    if (triesWithNone != 0)
        text += std::to_string(triesWithNone) + " tries that made none";
    return text + ", the last: " + lastReason;
}

std::string modelPassReport(const ModelPassRecord& p)
{
    std::string text = modelPassDrawnReport(p);
    if (!p.drawn)
        return text;
    text += modelPassMemoryReport(p);
    return text + modelPassWarnings(p);
}

std::string modelPassWarnings(const ModelPassRecord& p)
{
    std::string text;
    for (const std::string& warning : p.warnings)
        text += "  warning: " + warning + "\n";
    return text;
}

std::string modelPassDrawnReport(const ModelPassRecord& p)
{
    if (!p.asked)
        return "model pass: not yet asked to draw anything\n";
    if (!p.drawn)
        return "model pass: cannot draw: " + p.whyNot + "\n";
    const std::string array = p.shadowArray
                                  ? formatCut(700, " (an array of %u%s)", p.shadowLayers, p.shadowArrayNote.c_str())
                                  : "";
    const std::string kept = p.shadowsKept ? formatCut(64, ", %u kept from the frame before", p.shadowsKept)
                                           : std::string();
    const std::string oneSampler = p.oneSamplerCalls ? formatCut(64, ", %u through one sampler", p.oneSamplerCalls)
                                                     : std::string();
    std::string text = formatCut(1400,
                                 "model pass: %u instance%s, %u calls (%llu triangles; %u of them depth first%s), %u "
                                 "transparent, %u wire, %u exhaust%s; %u shadow calls into %u slice%s of %ux%u%s%s%s\n",
                                 p.instances, plural(p.instances), p.calls, (unsigned long long)p.triangles,
                                 p.depthFirst, oneSampler.c_str(), p.transparent, p.wire, p.exhausts,
                                 plural(p.exhausts), p.shadowCalls, p.shadowSlices, plural(p.shadowSlices),
                                 p.shadowSide, p.shadowSide, array.c_str(), p.shadowNote.c_str(), kept.c_str());
    if (p.partsCounted)
        text += formatCut(160, "  parts: %u call%s of a level's cross-fade, %u material binding%s\n", p.fadeCalls,
                          plural(p.fadeCalls), p.materialBinds, plural(p.materialBinds));
    if (p.cpuFrames != 0)
        text += cpuPartsLine(p.cpuParts, p.cpuFrames);
    text += formatCut(700,
                      "  light: %s; the sky captured %llu time%s (key %016llx), %ux%u a face, %u prefiltered levels, "
                      "SH9 from its %ux%u level\n",
                      p.light.c_str(), (unsigned long long)p.skyCaptures, plural(p.skyCaptures),
                      (unsigned long long)p.skyKey, kSkyFace, kSkyFace, kSkyLevels, kShLevel, kShLevel);
    text += formatCut(700, "  screen: %s; floor %s; lens %s; photograph %s\n", p.screen.c_str(), p.floor.c_str(),
                      p.lens.c_str(), p.photograph.c_str());
    std::string shaded = "every call (a debug view)";
    if (!p.debugView) {
        const std::string firstOpaque = p.opaqueCalls ? " (the first " + p.firstOpaque + ")" : "";
        const std::string firstSeeThrough = p.seeThroughCalls ? " (the first " + p.firstSeeThrough + ")" : "";
        shaded = formatCut(512, "%u opaque call%s%s, %u see-through%s", p.opaqueCalls, plural(p.opaqueCalls),
                           firstOpaque.c_str(), p.seeThroughCalls, firstSeeThrough.c_str());
    }
    text += "  shaded: " + shaded + "\n";
    text += formatCut(700, "  output: %s, %u sample%s a pixel\n",
                      p.linearRadiance ? "linear radiance into the HDR world"
                                       : "display values into the mirror (no linear world)",
                      p.samples, plural(p.samples));
    return text;
}

std::string modelPassMemoryReport(const ModelPassRecord& p)
{
    uint64_t streams = 0, textures = 0, paints = 0, targets = 0;
    for (const ModelPassRecord::Asset& asset : p.assets) {
        streams += asset.streamBytes;
        textures += asset.textureBytes;
    }
    for (uint64_t bytes : p.paintBytes)
        paints += bytes;
    for (const ModelPassRecord::Target& target : p.targets)
        targets += uint64_t(target.width) * target.height * target.texelBytes;
    // The shadow slices at 4 bytes a texel, and the fixed sky and table textures.
    targets += uint64_t(p.shadowSlices) * 67108864u + 1572864u;
    std::string text = formatCut(400,
                                 "  memory: %zu asset%s, streams %.1f MB, textures %.1f MB (%u BC7, %u BC5, %u RGBA8); "
                                 "%zu paint%s %.1f MB (idle ones let go past %.0f MB); the pass's own targets %.1f MB",
                                 p.assets.size(), plural(p.assets.size()), megabytes(streams), megabytes(textures),
                                 p.bc7, p.bc5, p.rgba8, p.paintBytes.size(), plural(p.paintBytes.size()),
                                 megabytes(paints), kIdlePaintsMb, megabytes(targets));
    if (p.liveriesAhead != 0)
        text += formatCut(400, "; %llu liveries made ahead in %.1f ms, %llu paints made on a frame in %.1f ms",
                          (unsigned long long)p.liveriesAhead, p.liveriesMs,
                          (unsigned long long)(p.paintsMade - std::min(p.paintsMade, p.liveriesAhead)),
                          p.paintsMs - p.liveriesMs);
    if (p.budgetKnown)
        text += formatCut(400, "; this process uses %.0f MB of the adapter's %.0f MB budget", megabytes(p.budgetUsage),
                          megabytes(p.budget));
    text += "\n";
    for (const ModelPassRecord::Asset& asset : p.assets)
        text += formatCut(400, "    %s: streams %.1f MB, textures %.1f MB\n", asset.name.c_str(),
                          megabytes(asset.streamBytes), megabytes(asset.textureBytes));
    return text;
}

std::string effectsLine(const ModelPassRecord& p)
{
    if (!p.effectsWhyNot.empty())
        return "  smoke and flames: " + p.effectsWhyNot + "\n";
    return formatCut(
        200, "  smoke and flames: %u puffs and wisps, %u piece%s of ribbon, %u flame%s, %u streak quad%s\n", p.puffs,
        p.ribbonPieces, plural(p.ribbonPieces), p.flames, plural(p.flames), p.streakQuads, plural(p.streakQuads));
}

} // namespace qv
