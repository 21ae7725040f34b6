#include "render/reports/scene_status.h"

#include "base/format_text.h"
#include "render/frame/scene_resolve.h"
#include "render/frame/wide_view.h"
#include "world/render_settings/renderer_options.h"

namespace qv {

std::string wideViewStatus(const WideView& wide, const ViewRect& view, bool nativeOnDisplay, uint32_t nativeWidth,
                           uint32_t nativeHeight, const std::string& targetsRemark, const char* hostRemark)
{
    using ull = unsigned long long;
    const bool why = !wide.lastWide && wide.hostAsks && !wide.narrowReason.empty();
    // Longer than a fixed line: every counter and both remarks are kept whole.
    std::string text = strprintf("  wide view: host %s (factor %.4f)", wide.hostAsks ? "asks" : "does not ask",
                                 wide.factor);
    text += hostRemark ? hostRemark : "";
    text += "; last frame ";
    text += wide.lastWide ? "wide" : "4:3";
    text += why ? " - " + wide.narrowReason : "";
    text += strprintf("; on display %s; native targets %ux%u", nativeOnDisplay ? "the native picture" : "the mirror",
                      nativeWidth, nativeHeight);
    text += targetsRemark.empty() ? "" : " - " + targetsRemark;
    text += strprintf("; view x %.1f..%.1f y %.1f..%.1f (%.3f px/unit); %llu frames wide, %llu asked and drawn 4:3; ",
                      view.x, view.x + view.width, view.y, view.y + view.height, view.pixelsPerUnit,
                      ull(wide.wideFrames), ull(wide.askedNarrow));
    text += strprintf("2D draws placed %llu centre, %llu left, %llu right, %llu stretched, %llu repeated (%llu copies "
                      "past an edge; %llu by the title's %zu anchor rules, %llu side bars to their edge, %llu tiles "
                      "of a full-buffer layer stretched at their edge; ",
                      ull(wide.centre), ull(wide.left), ull(wide.right), ull(wide.stretched), ull(wide.repeated),
                      ull(wide.pastEdge), ull(wide.anchored), wide.anchorRules, ull(wide.sideBars),
                      ull(wide.edgeTiles));
    text += strprintf("%llu reached both edges but ran past one, left where the game put them; %llu full-buffer "
                      "layers shaken off the edges, stretched from their own)\n",
                      ull(wide.ranPast), ull(wide.shakenOff));
    return text + wide.largeTwoDReport();
}

std::string insetsReport(const InsetSky& sky, const std::string& lastInset)
{
    if (sky.insets == 0)
        return {};
    const std::string count = std::to_string(sky.insets);
    if (!sky.backendDraws)
        return "  insets: " + count + ", none drawn: this backend draws no insets (SceneResolve::Caps::insets)\n";
    const char* skyText = sky.domeTest ? "the stage's dome as each inset's camera sees it"
                          : sky.atmosphereDrawsSky || sky.bandTest
                              ? "the backdrop's colour (the frame's sky is drawn through its own camera alone)"
                              : "the backdrop's colour";
    return "  insets: " + count + ", the last " + lastInset + "; their sky " + skyText + "\n";
}

InsetSky insetDomeSky(const SceneResolve& scene)
{
    InsetSky sky;
    sky.insets = scene.stage.insets.size();
    sky.backendDraws = scene.caps.insets != 0;
    sky.domeTest = scene.skyDomeShown();
    sky.bandTest = scene.skyLayersShown();
    sky.atmosphereDrawsSky = scene.atmosphere.ready() && scene.atmosphere.drawEnabled;
    return sky;
}

const char* modeName(int mode)
{
    switch (mode) {
    case 1: return "off";
    case 2: return "modern";
    case 3: return "advanced";
    default: return "console";
    }
}

const char* aspectNote(const RendererOptions& o, bool wideHandedOver)
{
    if (!o.aspectWordKnown)
        return " (modern.aspect: the value in the settings is not one this build knows)";
    if (!o.aspectWide || wideHandedOver)
        return "";
    const bool diagnostic = o.skyShow != 0 || o.terrainShow != 0 || o.waterShow != 0;
    const bool drawsWideWorld = (o.skyMode == SkyMode::physical || o.terrainMode == TerrainMode::modern) && !diagnostic;
    if (!drawsWideWorld && !diagnostic)
        return " (this backend draws it under modern.sky = advanced, or over modern.terrain = modern, so the host "
               "keeps the game 4:3)";
    if (diagnostic)
        return " (a diagnostic view is on, so the host keeps the game 4:3)";
    return "";
}

} // namespace qv
