#pragma once

// The console's display area composed onto a window-sized canvas at a 4:3 placement:
// at a whole scale of its lines ("integer") or filling the window's height ("fill", mixed
// in linear light), scaled straight into the pixels the window lends (or into a picture
// the window is given when it lends none). A raster equal to the last one is not composed
// again.

#include "platform/surface.h"
#include "render/display/canvas_scaling.h"
#include "render/display/console_renderer.h"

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
    std::vector<uint32_t> canvas; // windowWidth x windowHeight, top row first; drawn when read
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

    const CanvasPlacement& placement() const { return placed; }

private:
    enum class Placed { anew, sameRasterNew, unchanged };

    // What pixels last had the placed raster drawn in them, so that only a change is drawn.
    struct Drawn {
        const uint32_t* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t pitch = 0;
        uint64_t placing = 0;
        uint64_t raster = 0;
    };

    // Places the raster for a window of that size and draws it into the target unless
    // nothing changed there.
    void compose(int32_t windowWidth, int32_t windowHeight, const CanvasTarget& target);
    bool readScaling();
    Placed place(int32_t windowWidth, int32_t windowHeight, bool fill);
    void draw(const CanvasTarget& target, Drawn& drawn);
    void drawCanvas();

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
    uint64_t placings = 0; // counts new placements
    uint64_t rasters = 0;  // counts rasters placed
    Drawn shown;
    Drawn canvasDrawn;
};

} // namespace qv
