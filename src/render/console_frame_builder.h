#pragma once

// Builds the modern frame from a console frame: the frame's vertices and batches, and the
// small operations that open and close batches and add rectangles, lines and the sun.

#include "render/console_batch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

struct DrawCmd;
struct RendererOptions;
class SceneResolve;

class ConsoleFrameBuilder {
public:
    // Appends a batch for the command and gives it; see the clip rule in addBatch's body.
    ConsoleBatch& addBatch(BatchKind kind, const BackendTexture* texture, const DrawCmd& cmd);
    // The last batch takes the vertices added since it was opened.
    void closeBatch();
    // Two triangles: (left, top), (right, top), (left, bottom) and (left, bottom),
    // (right, top), (right, bottom), flat.
    void addRect(float left, float top, float right, float bottom, float uLeft, float vTop, float uRight, float vBottom,
                 uint32_t colour);
    // The console's line as one 1 x 1 rectangle per pixel it plots; gives the pixel count.
    uint32_t addLineSteps(const DrawCmd& line, std::optional<uint32_t> colour);
    // The line as one quad a pixel wide through the pixel centres of its ends.
    void addLineStrip(const DrawCmd& line, std::optional<uint32_t> colour);
    // Turns the batch into the sun's glow rectangle with its constants, or empties it when
    // the frame holds no visible sun.
    void finishSunBatch(uint32_t batchIndex, uint32_t firstVertex, const SceneResolve& scene,
                        const RendererOptions* options);
    // Before the first ground draw, fills the command's drawing area with the haze colour
    // when the fog band is composited behind a ground drawn farther than the console's;
    // gives the draw distance's strength (0 when the band asks no wash).
    float washBeforeGround(SceneResolve& scene, const RendererOptions* options, const DrawCmd& cmd);

    std::vector<ConsoleVertex> vertices;
    std::vector<ConsoleBatch> batches;
};

// A colour word from its bytes.
constexpr uint32_t packColour(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255)
{
    return red | green << 8 | blue << 16 | alpha << 24;
}

} // namespace qv
