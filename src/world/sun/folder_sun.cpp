#include "world/sun/folder_sun.h"

#include "base/format_text.h"
#include "core/sun_record.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/sun/sun_glare.h"
#include "world/sun/sun_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The stage camera as the geometry unit would hold it.
SunCamera folderCamera(const FrameCamera& camera, const StageFrame::Projection& projection)
{
    SunCamera c;
    for (int i = 0; i < 9; ++i)
        c.rt[i / 3][i % 3] = int16_t(std::clamp(std::lround(double(camera.rotation[i]) * 4096.0), -32768L, 32767L));
    c.h = uint16_t(std::clamp(std::lround(double(projection.h)), 1L, 65535L));
    c.halfWidth = int32_t((int64_t(projection.area[2]) - projection.area[0] + 1) / 2);
    c.requireInside = true;
    return c;
}

// The folder's fitted sprite the textured primitive was drawn with: its palette and page,
// and a texel rectangle that holds the primitive's first texel.
const SunProfile* spriteOf(const SunPrim& p, const std::vector<SunProfile>& sprites)
{
    const uint32_t paletteX = (p.palette & 0x3Fu) * 16, paletteY = (p.palette >> 6) & 0x1FFu;
    const uint32_t pageX = (p.page & 0xFu) * 64, pageY = ((p.page >> 4) & 1u) * 256;
    for (const SunProfile& s : sprites) {
        const uint16_t* w = s.where; // page x y, palette x y, u v, width height
        if (!s.ok || w[0] != pageX || w[1] != pageY || w[2] != paletteX || w[3] != paletteY)
            continue;
        if (p.u[0] >= w[4] && p.u[0] < uint32_t(w[4]) + w[6] && p.v[0] >= w[5] && p.v[0] < uint32_t(w[5]) + w[7])
            return &s;
    }
    return nullptr;
}

} // namespace

std::string FolderSun::glareNote(const StageFrame& stage, const SunCamera& camera, const std::vector<int32_t>& rolls)
{
    const SunRecord& record = stage.sunRecord;
    if (!record.glareBase)
        return "; no glare in the record";
    if (!record.glareRules)
        return "; the glare's rules are not in the folder";
    if (!record.hubColourKnown)
        return "; the glare's colour is not in the folder";
    const FrameCamera* placed = stage.firstPlacedCamera();
    // A height that is not a number is no height; one past 32 bits is held at the nearest.
    const double height = -std::floor(double(placed ? placed->position[1] : 0.0f));
    if (!placed || !std::isfinite(height))
        return "; no glare: the camera has no position, so no height";

    SunCamera glareCamera = camera;
    glareCamera.height = int32_t(std::clamp(height, double(INT32_MIN), double(INT32_MAX)));
    const char* rollFrom = "estimated";
    if (rolls.empty()) {
        glareCamera.roll = record.turnBits() != 0
                               ? int32_t(std::lround(std::atan2(double(camera.rt[1][2]), double(camera.rt[2][2])) *
                                                     record.turn / kTwoPi))
                               : 0;
    } else {
        glareCamera.roll = rolls[rolls.size() / 2];
        rollFrom = rolls.size() == 1 ? "the one composition" : "one of several compositions";
    }
    glareCamera.counter = 0;
    if (record.countsPerSecond > 0) {
        const double counts = std::floor(stage.worldClock * double(record.countsPerSecond));
        glareCamera.counter = counts > 0.0 && std::isfinite(counts) ? int32_t(std::fmod(counts, 65536.0)) : 0;
    }
    glareCamera.mirroredHeight = -1;
    glareCamera.vectorGiven = false;

    SunLawDraw draw;
    GlareStatus status;
    if (!buildSunGlare(record, glareCamera, draw, &status))
        return strprintf("; no glare at a height of %d: %s", glareCamera.height, draw.reason.c_str());
    glare.insert(glare.end(), draw.prims.begin(), draw.prims.end());
    return strprintf("; the glare at %d,%d (the camera %d high, mirrored %d), axes %d x %d, roll %d (%s), counter %d, "
                     "%zu quads%s",
                     status.sx, status.sy, glareCamera.height, status.mirroredHeight, status.narrowAxis, status.axis,
                     glareCamera.roll, rollFrom, glareCamera.counter, glare.size(),
                     record.maskTest ? " under the mask test" : "");
}

void FolderSun::build(const RendererOptions* options, const StageFrame& stage, SunRecords& spriteStore)
{
    prims.clear();
    sprites.clear();
    text.clear();
    glare.clear();
    if (!options || options->sunMode != SunMode::modern)
        return;
    const SunRecord& record = stage.sunRecord;
    if (!stage.sunRecordUsable || !record.hasRules || !record.hasLight) {
        const char* why = stage.missing(StagePart::sunRecord);
        text = why ? why : "the folder's sun record cannot be run";
        return;
    }
    const FrameCamera* camera = stage.firstCamera();
    if (!camera || !stage.projection.present) {
        text = "no camera with a rotation, or no projection, to run it on";
        return;
    }
    const SunCamera sunCamera = folderCamera(*camera, stage.projection);
    // A folder records no compositions of the glare yet: its roll is estimated.
    const std::string note = glareNote(stage, sunCamera, {});

    SunLawDraw draw;
    SunLawStatus status;
    if (!projectRecordedSun(record, sunCamera, draw, &status)) {
        text = draw.reason + note;
        return;
    }
    uint32_t notDrawn = 0;
    for (const SunPrim& p : draw.prims) {
        if (p.rect) {
            prims.push_back(p);
            sprites.push_back(nullptr);
            continue;
        }
        const SunProfile* sprite = spriteOf(p, stage.sunRecordProfiles);
        if (!sprite) {
            ++notDrawn;
            continue;
        }
        prims.push_back(p);
        sprites.push_back(spriteStore.find(*sprite));
    }
    text = strprintf("the sun from the folder's record on this camera (H %u, half-width %d; the record measured at H "
                     "%u): at %d,%d (S %d), %zu sprites, %u with no profile in the folder (not drawn); the chain at "
                     "the law's own %d (no random, no height)",
                     unsigned(sunCamera.h), sunCamera.halfWidth, unsigned(record.measuredAtH), status.sx, status.sy,
                     status.s, prims.size(), notDrawn, status.chainUsed) +
           note;
}

} // namespace qv
