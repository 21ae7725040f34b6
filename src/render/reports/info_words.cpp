#include "render/reports/info_words.h"

#include "render/movie/movie_packs.h"
#include "render/pictures/replacement_source.h"
#include "render/pictures/texture_export.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_timings.h"
#include "render/reports/ground_at_point.h"
#include "world/ground/terrain_stage.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

bool startsWith(const std::string& text, const char* word)
{
    return text.rfind(word, 0) == 0;
}

bool contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// Two numbers read with "%f %f" from the character at `from`; false when fewer are read.
bool readPoint(const std::string& text, size_t from, float& x, float& z)
{
    return from <= text.size() && std::sscanf(text.c_str() + from, "%f %f", &x, &z) == 2;
}

std::string cpuTimeWords(const std::string& text, PresentTimings* timings)
{
    if (!timings)
        return "no cpu timings yet: no frame has been presented\n";
    if (contains(text, "clear")) {
        timings->clear();
        return "cpu timings cleared\n";
    }
    std::string answer;
    if (const size_t worst = text.find("worst"); worst != std::string::npos) {
        long n = std::atol(text.c_str() + worst + 5);
        if (n < 1)
            n = 8;
        answer = timings->worstReport(uint32_t(n));
    } else {
        answer = timings->report("");
    }
    return answer.empty() ? "no cpu timings yet: no frame has been presented\n" : answer;
}

std::string gpuTimeWords(const std::string& text, GpuTiming* timing)
{
    static const char* const kNone =
        "no gpu timings yet: this backend's clock gave us no queries, or no frame has come back\n";
    if (!timing)
        return kNone;
    if (contains(text, "clear")) {
        timing->reset();
        return "gpu timings cleared\n";
    }
    if (contains(text, "probes")) {
        timing->setProbes(contains(text, " on"));
        timing->reset();
        return timing->probesOn() ? "gpu probes on, timings cleared\n" : "gpu probes off, timings cleared\n";
    }
    timing->settle();
    const std::string answer = timing->report("");
    return answer.empty() ? kNone : answer;
}

} // namespace

TexturesReportInputs texturesInputsOf(const ReplacementSource& replacements, const ConsoleTextureStats& cache,
                                      MoviePacks& movies, const RendererOptions* options, bool drawsLineStrips)
{
    TexturesReportInputs in;
    in.packStatus = replacements.status(cache);
    in.moviePacksStatus = movies.status();
    in.options = options;
    in.drawsLineStrips = drawsLineStrips;
    const TextureExport& exporter = replacements.textureExport;
    in.exportState = exporter.state();
    in.exportWritten = exporter.written;
    in.exportStoreEntries = exporter.store.textures.size();
    in.exportFramesLeft = exporter.framesLeft;
    in.exportNote = exporter.firstFailure;
    return in;
}

std::optional<std::string> sharedInfoWord(const std::string& text, InfoWordSources& sources)
{
    if (text == "textures" || startsWith(text, "textures ")) {
        if (sources.textureExport)
            if (std::optional<std::string> answer = textureExportCommand(
                    *sources.textureExport, text.size() > 9 ? text.substr(9) : std::string()))
                return answer;
        return texturesReport(sources.texturesInputs ? sources.texturesInputs() : TexturesReportInputs{});
    }
    if (startsWith(text, "ground ")) {
        float x = 0, z = 0;
        if (!readPoint(text, 7, x, z))
            return std::string("usage: renderer info ground X Z\n");
        return groundAtPointReport(sources.terrain, x, z);
    }
    if (startsWith(text, "motorway ")) {
        float x = 0, z = 0;
        if (!readPoint(text, 9, x, z))
            return std::string("usage: renderer info motorway X Z\n");
        return sources.terrain ? sources.terrain->describeMotorwayAt(x, z) : std::string("no ground loaded\n");
    }
    if (startsWith(text, "cputime"))
        return cpuTimeWords(text, sources.presentTimings);
    if (startsWith(text, "gputime"))
        return gpuTimeWords(text, sources.gpuTiming);
    return std::nullopt;
}

} // namespace qv
