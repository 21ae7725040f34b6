#pragma once

// The title's sun drawn from a stage folder's record: the law run on the folder's own
// camera, each textured primitive kept only with a fitted sprite of the folder's, and the
// glare over water, with a text that says what was drawn and why not.

#include "world/sun/recorded_sun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct RendererOptions;
struct StageFrame;
struct SunProfile;
struct SunRecords;

struct FolderSun {
    // Once a frame that comes from a stage folder.
    void build(const RendererOptions* options, const StageFrame& stage, SunRecords& spriteStore);
    // The glare's text that ends the folder sun's; appends the glare's quads. rolls are
    // the compositions the folder records for the glare at this camera.
    std::string glareNote(const StageFrame& stage, const SunCamera& camera, const std::vector<int32_t>& rolls);

    std::vector<SunPrim> prims;
    // The sprite-store entry of each primitive; null for an untextured one.
    std::vector<const SunProfile*> sprites;
    std::string text;
    std::vector<SunPrim> glare;
};

} // namespace qv
