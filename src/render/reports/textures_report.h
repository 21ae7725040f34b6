#pragma once

// The textures report: the texture pack's paragraph, what becomes of modern.lines, the movie
// packs, framebuffer feedback and the texture export's progress.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

struct RendererOptions;

// What the report is made from; the pack's and the movie packs' paragraphs come worded.
struct TexturesReportInputs {
    std::string packStatus;
    const RendererOptions* options = nullptr;
    bool drawsLineStrips = false;  // SceneResolve::Caps::lines
    bool readsOwnPictures = false; // SceneResolve::Caps::feedback
    std::string moviePacksStatus;
    uint32_t feedbackPictures = 0; // pictures the title's profile names for feedback
    uint64_t spritesReadingPictures = 0;
    uint64_t throughCopiedPalette = 0;
    uint64_t drawnFromConsole = 0;
    uint64_t palettesNotDrawn = 0;
    std::string exportState; // empty while no export was armed
    uint64_t exportWritten = 0;
    size_t exportStoreEntries = 0;
    uint32_t exportFramesLeft = 0;
    std::string exportNote;
};

std::string texturesReport(const TexturesReportInputs& in);

} // namespace qv
