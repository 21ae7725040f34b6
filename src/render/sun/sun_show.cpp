#include "render/sun/sun_show.h"

#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/lens_ghosts.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/sun_light.h"

#include <cmath>

namespace qv {

int sunShowMode(const std::string& value)
{
    static const char* const modes[] = {"layer", "bloom", "shafts", "visible"};
    for (int i = 0; i < 4; ++i)
        if (value == modes[i])
            return i + 1;
    return 0;
}

bool sunShowInView(bool visible, float u, float v)
{
    return visible && u > -1.5f && u < 2.5f && v > -1.5f && v < 2.5f;
}

SunShowStages sunShowStages(const RendererOptions& options, bool sunInView, bool sceneLayerHoldsSomething,
                            float ghostDeposit)
{
    SunShowStages stages;
    if (options.sunMode != SunMode::advanced)
        return stages;
    stages.shafts = options.sunShafts > 0.0f && sunInView;
    stages.chain = (options.bloom && sceneLayerHoldsSomething) || (options.sunBloom > 0.0f && sunInView);
    stages.ghosts = options.sunFlare > 0.001f && sunInView && ghostDeposit > 1e-7f;
    stages.layer = stages.chain || stages.shafts;
    return stages;
}

void fillSunShowConstants(PostConstants& block, GhostNormCache& cache, const SunShowFrame& frame,
                          const RendererOptions* options, float x, float y, float width, float height, int showMode,
                          bool isPicture)
{
    const RendererOptions defaults;
    const RendererOptions& o = options ? *options : defaults;
    const SunLight none;
    const SunLight& sun = frame.sun ? *frame.sun : none;
    const bool visible = frame.sun && sun.drawn;

    block.origin[2] = isPicture ? 1.0f : 0.0f;
    block.disp = {x, y, width, height};
    const float u = width != 0.0f ? (sun.centre[0] - x) / width : 0.0f;
    const float v = height != 0.0f ? (sun.centre[1] - y) / height : 0.0f;
    const bool inView = sunShowInView(visible, u, v);
    block.sun = {u, v, width != 0.0f ? o.sunSize * sun.size[1] / width : 0.0f, inView ? 1.0f : 0.0f};
    block.sunCol = {sun.colour[0], sun.colour[1], sun.colour[2], sun.power};
    block.tune = {o.bloomThreshold, o.bloomStrength, o.sunBloom, o.sunShafts};
    block.tune2 = {o.sunFlare, o.sunSize, width != 0.0f ? sun.size[0] / width : 0.0f, o.bloom ? 1.0f : 0.0f};
    block.dbg = {float(showMode), frame.ghostDeposit, o.bloomThreshold * 0.7f, 0.0f};

    if (!(frame.ghostDeposit > 1e-7f) || !inView)
        return;
    const float aspect = height != 0.0f ? width / height : 1.0f;
    if (!(cache.valid && cache.u == u && cache.v == v && cache.aspect == aspect && cache.size == o.sunSize)) {
        cache.value = lensFlareGhosts(u, v, aspect, o.sunSize);
        cache.u = u;
        cache.v = v;
        cache.aspect = aspect;
        cache.size = o.sunSize;
        cache.valid = true;
    }
    block.dbg[3] = cache.value;
}

bool compositeShinesGhosts(const PostConstants& post)
{
    return post.tune2[0] > 0.001f && post.sun[3] >= 0.5f && post.dbg[1] > 1e-7f;
}

const char* compositeProgram(const PostConstants& post, const AtmoConstants& atmosphere)
{
    if (post.dbg[0] > 0.5f)
        return "psFinal";
    // The tests the composite makes of the same blocks: the ghosts shine with a flare, the sun
    // near the screen and seen; the picture is light under the transport; the shoulder is
    // the curve numbered 0.
    const bool ghosts = compositeShinesGhosts(post);
    if (atmosphere.atmoTransport[3] <= 0.5f)
        return ghosts ? "psFinalScreenGhosts" : "psFinalScreen";
    if (std::fabs(atmosphere.atmoCamera[0]) < 0.5f)
        return ghosts ? "psFinalLightGhosts" : "psFinalLight";
    return ghosts ? "psFinalFilmGhosts" : "psFinalFilm";
}

} // namespace qv
