#pragma once

// The console's display area composed onto a window-sized canvas at a 4:3 placement:
// at a whole scale of its lines ("integer") or filling the window's height ("fill", mixed
// in linear light), then the canvas copied to the window. A raster equal to the last one
// is not composed again.

#include "platform/surface.h"
#include "render/canvas_scaling.h"
#include "render/console_renderer.h"

#include <memory>
#include <string>

namespace qv {

// What the canvas asks its owner each time it composes: the `display.scaling` word as
// written ("integer" or "fill", in any case and between blanks; any other is warned about
// once and drawn as "integer").
class CanvasOptions {
public:
    virtual ~CanvasOptions() = default;
    virtual std::string scaling() const = 0;
};

struct CanvasPlacement {
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t placedRasterWidth = 320;
    int32_t placedRasterHeight = 240;
    CanvasRect frame;
    float xScale = 1.0f; // window pixels a raster pixel
    float yScale = 1.0f;
    std::vector<uint32_t> canvas; // windowWidth x windowHeight, top row first
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    bool fill = false;
    CanvasScaler scaler;
    std::vector<uint32_t> lastRaster;
    uint32_t lastWidth = 0;
    int32_t lastHeight = 0;
    bool placed = false;
};

class CanvasRenderer : public ConsoleRenderer {
public:
    explicit CanvasRenderer(std::unique_ptr<const CanvasOptions> options);

    const char* name() const override { return "canvas"; }
    void takeFrame(const FrameInput& frame) override;
    void present(const PresentAsk& ask) override;
    bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;
    std::string info(const std::string& arguments) override;

    // Composes the raster for a window of that size unless nothing changed.
    void compose(int32_t windowWidth, int32_t windowHeight);
    const CanvasPlacement& placement() const { return placed; }

private:
    enum class Placed { anew, sameRasterNew, unchanged };

    bool readScaling();
    Placed place(int32_t windowWidth, int32_t windowHeight, bool fill);

    std::unique_ptr<const CanvasOptions> options;
    std::vector<uint32_t> raster;
    uint32_t rasterWidth = 0;
    int32_t rasterHeight = 0;
    CanvasPlacement placed;
    std::string badWord;
    double lastComposeMs = 0.0;
    double composeTotalMs = 0.0;
    uint64_t composes = 0;
    uint64_t unchanged = 0;
    plat::Surface screen;
};

} // namespace qv
