#pragma once
// The words of `renderer info` both Direct3D backends answer alike: the CPU and GPU timing
// words, the textures topic with its export, and the ground and motorway at a point.

#include "render/reports/textures_report.h"

#include <functional>
#include <optional>
#include <string>

namespace qv {

class GpuTiming;
class MoviePacks;
class TerrainStage;
class PresentTimings;
struct ConsoleTextureStats;
struct RendererOptions;
struct ReplacementSource;
struct TextureExport;

// What the shared words read and change of a backend; a missing part is answered in words.
struct InfoWordSources {
    PresentTimings* presentTimings = nullptr;
    GpuTiming* gpuTiming = nullptr;
    TextureExport* textureExport = nullptr;
    // The textures report's inputs, made only when the textures topic asks for them.
    std::function<TexturesReportInputs()> texturesInputs;
    const TerrainStage* terrain = nullptr;
};

// The textures report's inputs from a backend's replacement source, its console texture
// cache's counts, its movie packs, its options and whether it draws lines as strips.
TexturesReportInputs texturesInputsOf(const ReplacementSource& replacements, const ConsoleTextureStats& cache,
                                      MoviePacks& movies, const RendererOptions* options, bool drawsLineStrips);

// The answer of a shared word, or no value when the text names none of them.
std::optional<std::string> sharedInfoWord(const std::string& text, InfoWordSources& sources);

} // namespace qv
