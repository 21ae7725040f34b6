#pragma once

// The reports' words on how the picture is widened, what the frame's insets draw as their
// sky, and the name of a drawing mode.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

class SceneResolve;
struct RendererOptions;
struct WideView;

// The view on display: its rectangle in the title's units and the pixels a unit.
struct ViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float pixelsPerUnit = 0.0f;
};

// "  wide view: ..." with its line feed, then the latest large 2D draws when any.
// The host remark may be null.
std::string wideViewStatus(const WideView& wide, const ViewRect& view, bool nativeOnDisplay, uint32_t nativeWidth,
                           uint32_t nativeHeight, const std::string& targetsRemark, const char* hostRemark);

// The remark the wide view's line ends with: the aspect word not known, or why the host
// keeps the game 4:3 when the wide view is asked and not handed over; else none.
const char* aspectNote(const RendererOptions& options, bool wideHandedOver);

// What the insets line is chosen from: the resolved scene's insets, whether the backend
// draws them, and the frame builder's sky tests.
struct InsetSky {
    size_t insets = 0;
    bool backendDraws = false;       // SceneResolve::Caps::insets
    bool domeTest = false;           // the stage's dome drawn as each inset's camera sees it
    bool atmosphereDrawsSky = false; // the advanced sky with its pass ready
    bool bandTest = false;           // the modern sky of the band shape
};
// "  insets: ..." with its line feed; empty without insets.
std::string insetsReport(const InsetSky& sky, const std::string& lastInset);
// What the frame the scene resolve holds offers the insets line: its stage's insets, the
// backend's caps, the dome and band tests, and the advanced atmosphere drawing the sky.
InsetSky insetDomeSky(const SceneResolve& scene);

// A sky or sun drawing mode as the options keep it: 1 off, 2 modern, 3 advanced, else the
// console's own.
const char* modeName(int mode);

} // namespace qv
