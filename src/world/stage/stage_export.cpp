#include "world/stage/stage_export.h"

#include "base/format_text.h"
#include "core/scene_parts.h"
#include "core/sky_record.h"
#include "core/sun_record.h"
#include "platform/os.h"
#include "world/stage/environment_file.h"
#include "world/stage/stage_frame.h"
#include "world/stage/sun_profile.h"

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace qv {

namespace {

// The terrain part the stage's ground stands in for when a scenery names nothing else.
constexpr uint8_t terrainGround = 8;

void writeScenery(std::string& text, const StageFrame& stage)
{
    if (stage.scenery.empty())
        return;
    text += "\n# the world's own geometry: model packages, each where it lies (world/stage/stage_frame.h Scenery)\n";
    for (const StageFrame::Scenery& s : stage.scenery) {
        text += "scenery " + s.path + "\n";
        if (s.name != s.path)
            text += "scenery_name " + s.name + "\n";
        text += strprintf("scenery_at %.4f %.4f %.4f\n", s.at[0], s.at[1], s.at[2]);
        text += strprintf("scenery_axes %g %g %g  %g %g %g  %g %g %g   # its +X, +Y, +Z in the world\n", s.axes[0],
                          s.axes[1], s.axes[2], s.axes[3], s.axes[4], s.axes[5], s.axes[6], s.axes[7], s.axes[8]);
        text += strprintf("scenery_units_per_metre %.6f\n", s.unitsPerMetre);
        text += strprintf("scenery_colour_scale %.6f\n", s.colourScale);
        if (s.console)
            text += "scenery_console 1   # baked materials shaded by their own corners where there is no linear "
                    "world\n";
        if (s.shown != SceneryShown::always) {
            const bool unlit = s.shown == SceneryShown::unlit;
            const bool keeps = !s.keepsPlaceOf.empty();
            text += strprintf("scenery_shown %s%s%s   # drawn only where the world is%s lit by its own air%s\n",
                              unlit ? "unlit" : "lit", keeps ? " " : "", s.keepsPlaceOf.c_str(), unlit ? " not" : "",
                              keeps ? ", or where what it keeps the place of did not read" : "");
        }
        if (s.replaces.size() == 1 && s.replaces[0] == terrainGround)
            continue;
        std::string parts;
        for (uint8_t part : s.replaces)
            parts += (parts.empty() ? "" : ",") + std::string(partName(part));
        text += "scenery_replaces " + (parts.empty() ? std::string("none") : parts) +
                "   # the title's classes it stands in for\n";
    }
}

void writeLights(std::string& text, const StageFrame& stage)
{
    if (stage.lights.empty())
        return;
    text += "\n# the world's own lights: X Y Z REACH (world units) R G B (irradiance at a metre, times the reference "
            "white)\n"
            "# [NX NY NZ A: a lamp face's facing and its disc's radius, metres [UX UY UZ VL: the rectangle its glow "
            "fills, metres [D S [F SIDE]: the lamp dial a share S of its strength is on, its fitting and the side of "
            "its long half-axis it leans to]]]\n";
    if (!stage.lampBeam.empty()) {
        text += strprintf("lamp_beam_tilt %g\n", stage.lampBeamTilt);
        const size_t stride = StageFrame::lampBeamColumns * StageFrame::lampKinds;
        auto value = [&](size_t dial, size_t row, size_t column) {
            const size_t at = row * stride + column * StageFrame::lampKinds + dial;
            return at < stage.lampBeam.size() ? stage.lampBeam[at] : 0.0f;
        };
        for (size_t dial = 0; dial < StageFrame::lampKinds; ++dial) {
            bool any = false;
            for (size_t row = 0; row < StageFrame::lampBeamRows && !any; ++row)
                for (size_t column = 0; column < StageFrame::lampBeamColumns && !any; ++column)
                    any = value(dial, row, column) != 0.0f;
            for (size_t row = 0; any && row < StageFrame::lampBeamRows; ++row) {
                text += strprintf("lamp_beam %u %u", unsigned(dial), unsigned(row));
                for (size_t column = 0; column < StageFrame::lampBeamColumns; ++column)
                    text += strprintf(" %.4f", value(dial, row, column));
                text += "\n";
            }
        }
    }
    for (const StageLight& l : stage.lights) {
        text += strprintf("light %.1f %.1f %.1f %g %.5g %.5g %.5g", l.position[0], l.position[1], l.position[2],
                          l.reach, l.colour[0], l.colour[1], l.colour[2]);
        if (l.radius > 0.0f || l.facing[0] != 0.0f || l.facing[1] != 0.0f || l.facing[2] != 0.0f) {
            text += strprintf(" %.4f %.4f %.4f %.3f", l.facing[0], l.facing[1], l.facing[2], l.radius);
            // The reader takes the numbers by their place, so the rectangle is written
            // whenever the dial follows it, even when it is empty.
            const bool dial = l.share > 0.0f || l.fitting >= 0;
            if (dial || l.glowU[0] != 0.0f || l.glowU[1] != 0.0f || l.glowU[2] != 0.0f || l.glowV != 0.0f)
                text += strprintf(" %.4f %.4f %.4f %.4f", l.glowU[0], l.glowU[1], l.glowU[2], l.glowV);
            if (dial)
                text += strprintf(" %d %.4f", l.dial, l.share);
            if (l.fitting >= 0)
                text += strprintf(" %d %d", l.fitting, l.side);
        }
        text += "\n";
    }
}

void writeFrame(std::string& text, const StageFrame& stage)
{
    if (stage.groundLevelVertices != 0)
        text += strprintf("ground_level %.6f %u\n", stage.groundLevel, stage.groundLevelVertices);
    if (stage.hasRamp) {
        text += "\n# the depth cue in force: the hardware's own ramp (docs/M4.md 2)\n";
        text += strprintf("ramp %d %d %u\n", stage.ramp[0], stage.ramp[1], stage.rampH);
        text += strprintf("ramp_far %d %d %d        # sixteenths of a level, as FC is\n", stage.rampFar[0],
                          stage.rampFar[1], stage.rampFar[2]);
        text += strprintf("ramp_events %llu\n", static_cast<unsigned long long>(stage.rampEvents));
        text += strprintf("ramp_share %.6f %u %d\n", stage.rampShare, stage.rampDistinct, stage.rampOverflow ? 1 : 0);
    }
    if (stage.hasHaze)
        text += strprintf("haze %u %u %u\n", stage.haze[0], stage.haze[1], stage.haze[2]);
    if (stage.hasFogBand) {
        const StageFrame::FogBand& b = stage.fogBand;
        text += strprintf("fog_band %.6f %.6f %.6f %s %s   # start, end, curve (render/sky/fog.h); the metric; whose "
                          "colour\n",
                          b.start, b.end, b.curve,
                          !b.metricStated ? "unsaid"
                          : b.radial      ? "radial"
                                          : "planar",
                          b.ownColour ? "own" : "hardware");
        if (stage.groundReach > 0.0f)
            text += strprintf("ground_reach %.1f   # the title's own ground ends here, along the view axis (SZ3 "
                              "units)\n",
                              stage.groundReach);
    }
    if (stage.projection.present) {
        const StageFrame::Projection& p = stage.projection;
        text += "\n# the projection: H, the centre, and the drawing area, in the canvas's pixels\n";
        text += strprintf("projection %.6f %.6f %.6f %d %d %d %d\n", p.h, p.centre[0], p.centre[1], p.area[0],
                          p.area[1], p.area[2], p.area[3]);
    }
    if (stage.display.present)
        text += strprintf("display %d %d %u %u %d\n", stage.display.x, stage.display.y, stage.display.width,
                          stage.display.height, stage.display.depth24 ? 1 : 0);
    bool first = true;
    for (const FrameCamera& c : stage.cameras) {
        if (!c.hasRotation)
            continue;
        if (std::exchange(first, false))
            text += "\n# viewpoints: rotation (world -> view, three rows), position, lens\n";
        text += strprintf("camera_r %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", c.rotation[0], c.rotation[1],
                          c.rotation[2], c.rotation[3], c.rotation[4], c.rotation[5], c.rotation[6], c.rotation[7],
                          c.rotation[8]);
        if (c.hasPosition)
            text += strprintf("camera_pos %.4f %.4f %.4f\n", c.position[0], c.position[1], c.position[2]);
        text += strprintf("camera_lens %u %d %d   # H, then OFX and OFY as the GTE holds them: 1/65536 of a pixel\n",
                          c.lensH, c.lensOfx, c.lensOfy);
        text += "camera_end\n";
    }
}

void writeSkyBlock(std::string& text, const SkyRecord& sky)
{
    text += "\n# the sky this stage is under (core/title_module.h, SkyRecord):\n"
            "# boundaries at world heights, top to bottom, each with the colour it\n"
            "# takes toward the sun and away from it.\n";
    if (!sky.name.empty())
        text += "sky_name " + sky.name + "\n";
    text += strprintf("sky_hash %llu\n", static_cast<unsigned long long>(sky.hash));
    text += strprintf("sky_zenith %u %u %u\n", sky.zenith[0], sky.zenith[1], sky.zenith[2]);
    if (sky.hasGround)
        text += strprintf("sky_ground %u %u %u\n", sky.ground[0], sky.ground[1], sky.ground[2]);
    for (const SkyRecord::Layer& l : sky.layers)
        text += strprintf("sky_layer %.4f %.4f %.4f  %u %u %u  %u %u %u  %d %d\n", l.height, l.distance, l.radius,
                          l.towardSun[0], l.towardSun[1], l.towardSun[2], l.awayFromSun[0], l.awayFromSun[1],
                          l.awayFromSun[2], l.turns ? 1 : 0, l.glows ? 1 : 0);
    text += strprintf("sky_glow %.4f %.4f %.4f\n", sky.glow[0], sky.glow[1], sky.glow[2]);
    text += strprintf("sky_sun %.4f %.4f %d\n", sky.sunAt[0], sky.sunAt[1], sky.sunDrawn ? 1 : 0);
    for (const SkyRecord::ZenithSample& z : sky.zenithAt)
        text += strprintf("sky_zenith_at %.4f %u %u %u\n", z.height, z.colour[0], z.colour[1], z.colour[2]);
    for (const SkyRecord::HazeSample& h : sky.hazeAt)
        text += strprintf("sky_haze_at %.4f %.6f %.6f\n", h.distance, h.opacity, h.weight);
    if (sky.metresPerUnit > 0.0f)
        text += strprintf("sky_metres_per_unit %.6f\n", sky.metresPerUnit);
    if (sky.shape != SkyRecord::Shape::dome)
        return;
    const size_t triangles = sky.domeCorners.size() / 3;
    text += strprintf("# drawn as a dome (SkyRecord::Shape::Dome): %zu triangles, each corner's\n", triangles);
    text += "# direction from the eye in the world's axes and its colour\nsky_shape dome\n";
    text += strprintf("sky_dome_fade %.6f\n", sky.domeFade);
    for (size_t t = 0; t < triangles; ++t) {
        text += "sky_dome";
        for (size_t k = 0; k < 3; ++k) {
            const SkyRecord::DomeCorner& c = sky.domeCorners[3 * t + k];
            text += strprintf("  %.6f %.6f %.6f %u %u %u", c.direction[0], c.direction[1], c.direction[2], c.colour[0],
                              c.colour[1], c.colour[2]);
        }
        text += "\n";
    }
}

// A sprite's fitted profile under the name N: N_where, N_centre, N_fit ... N_level.
void writeSpriteFit(std::string& text, const char* name, const SunProfile& p)
{
    text += strprintf("\n# %s: the sprite this was fitted from, and the fit itself.\n", name);
    text += "# r g b are the mean colour of the texels at that radius, a is how many\n"
            "# of them were drawn at all, and occ is how much of that circle is still\n"
            "# on the sprite - which is what lets a round reader stop at the corners.\n";
    text += strprintf("%s_where %u %u %u %u %u %u %u %u   # page, clut, uv, size\n", name, p.where[0], p.where[1],
                      p.where[2], p.where[3], p.where[4], p.where[5], p.where[6], p.where[7]);
    text += strprintf("%s_centre %s\n", name, p.centre ? p.centre : "middle");
    text += strprintf("%s_fit %.9g %.9g %.9g\n", name, p.fit[0], p.fit[1], p.fit[2]);
    text += strprintf("%s_quality %.6f %.6f %u %u\n", name, p.quality[0], p.quality[1], p.qualityCounts[0],
                      p.qualityCounts[1]);
    text += strprintf("%s_texels %u %u %u %d %d   # texels lit opaque, ok, and why not\n", name, p.texels, p.lit,
                      p.opaque, p.ok ? 1 : 0, int(p.whyNot));
    for (int i = 0; i < SunProfile::pointCount; ++i) {
        const SunProfile::Point& pt = p.points[i];
        text += strprintf("%s_pt %u %.9g %.9g %.9g %.9g %.9g\n", name, unsigned(i), pt.r, pt.g, pt.b, pt.a, pt.occ);
    }
    if (p.outlineSpan == 0)
        return;
    text += strprintf("%s_outline %u %u %.9g   # the span, the levels, how far from round\n", name, p.outlineSpan,
                      p.outlineLevels, p.outlineRoundness);
    for (int i = 0; i < std::min<int>(p.outlineLevels, SunProfile::levelCount); ++i) {
        text += strprintf("%s_level %u %.9g", name, unsigned(i), p.levels[i].value);
        for (float sample : p.levels[i].samples)
            text += strprintf(" %.9g", sample);
        text += "\n";
    }
}

// The title's sun record: its light as the frame held it, its rules and its sprites' fits.
void writeSunRecordBlock(std::string& text, const SunRecord& r, const std::vector<SunProfile>& fits)
{
    text += "\n# the sun as data (core/title_module.h SunRecord; render/sun/sun_law.h runs it):\n"
            "# the light as the frame it was read on held it - the vector and the disc's\n"
            "# corners as loaded into the GTE - the title's rules, and the fitted profile of\n"
            "# every sprite the record draws, named by the palette, page and texels it was\n"
            "# fitted from.\n";
    if (r.hasLight) {
        text += strprintf("sun_record_light %d %d %d", r.lightVector[0], r.lightVector[1], r.lightVector[2]);
        for (const auto& corner : r.discCorners)
            text += strprintf("  %d %d %d", corner[0], corner[1], corner[2]);
        text += "   # the vector, then the disc's corners: GTE units\n";
        text += strprintf("sun_record_word %d %u %u   # draws a disc; past the grey's point 0 nothing, 1 the grey, "
                          "else the sky's glow; measured at H\n",
                          r.drawsDisc ? 1 : 0, r.afterGrey, r.measuredAtH);
    }
    if (r.hasRules) {
        text += strprintf("sun_record_window %d %d %d   # |sx| < half-width + a, |sy| < b; k = (span - S) x 4096 / "
                          "span\n",
                          r.windowA, r.windowB, r.span);
        text += strprintf("sun_record_disc %u %u %u %u %u %u %u   # uv, palette, page, grey\n", r.discU0, r.discV0,
                          r.discU1, r.discV1, r.discPalette, r.discPage, r.discGrey);
        text += strprintf("sun_record_glow %u %u %u %u %u %u %d %d %d %d %d %d %d   # uv, palette, page; from, "
                          "shift, side, grey; turn x, y, quarter\n",
                          r.glowU0, r.glowV0, r.glowU1, r.glowV1, r.glowPalette, r.glowPage, r.glowFrom, r.glowShift,
                          r.glowSide, r.glowGrey, r.glowTurnX, r.glowTurnY, r.glowQuarter);
        text += strprintf("sun_record_chain %u %d %d %d %d %d %d %d %d %u %u %u %u %u %u %u %u   # page; fold at, "
                          "a, b; brightness at, shift, base, cap, random; quadrants u v stride size; sprites u v "
                          "stride size\n",
                          r.chainPage, r.foldAt, r.foldA, r.foldB, r.brightnessAt, r.brightnessShift, r.chainBase,
                          r.chainCap, r.chainRandom, r.quadrantU, r.quadrantV, r.quadrantStride, r.quadrantSize,
                          r.spriteU, r.spriteV, r.spriteStride, r.spriteSize);
        for (const SunRecord::Element& e : r.elements)
            text += strprintf("sun_record_element %u %u %u %d %d   # kind, threshold, palette, size, place\n", e.kind,
                              e.threshold, e.palette, e.size, e.place);
        text += strprintf("sun_record_grey %d %d %d %d %d %d %d %u   # from, mul, shift; rect; page\n", r.greyFrom,
                          r.greyMul, r.greyShift, r.greyRect[0], r.greyRect[1], r.greyRect[2], r.greyRect[3],
                          r.greyPage);
        text += strprintf("sun_record_sky %d   # the sky's glow: (mul x (k - from) x 2) >> 16 levels\n", r.skyMul);
    }
    if (r.glareRules) {
        const int32_t* g = r.glare;
        text += strprintf(
            "sun_record_glare %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %u %u %u %u %d %d   # ceiling, "
            "halve at, size, narrow below and shift, held at, window x y, cue shift; points, step; wobble step, "
            "shift, first's; phase mask, stride; hub mask, stride, shift; rim; page; mask test; counter a second\n",
            g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15], g[16],
            g[17], g[18], r.rim[0], r.rim[1], r.rim[2], r.glarePage, r.maskTest ? 1 : 0, r.countsPerSecond);
        text += strprintf("sun_record_roll %d", r.turn);
        for (const auto& [low, high] : r.heldRanges)
            text += strprintf(" %d-%d", low, high);
        text += "   # the finer table the glare turns by: a turn, the ranges held at a turn less one\n";
    }
    if (r.glareBase)
        text += strprintf("sun_record_glare_base %d %u %u %u   # the stage draws a glare; its hub's colour before "
                          "the cue (first: known)\n",
                          r.hubColourKnown ? 1 : 0, r.hubColour[0], r.hubColour[1], r.hubColour[2]);
    for (size_t i = 0; i < fits.size(); ++i)
        writeSpriteFit(text, ("sun_sprite" + std::to_string(i)).c_str(), fits[i]);
}

// The sun as a light and its fitted sprites.
void writeSun(std::string& text, const StageFrame& stage)
{
    if (!stage.hasSunLight)
        return;
    const SunLight& sun = stage.sun;
    text += "\n# the sun as a light (world/stage/sun_light.h). `sun_size` is in the pixels\n"
            "# of the frame that measured it and is kept for the report; what a\n"
            "# reader places the sun by is `sun_angle`, the tangent of the half-angle\n"
            "# the disc and the halo subtend, because a host opening this folder has\n"
            "# its own lens.\n";
    text += strprintf("sun_world %.7f %.7f %.7f\n", sun.world[0], sun.world[1], sun.world[2]);
    text += strprintf("sun_colour %.6f %.6f %.6f\n", sun.colour[0], sun.colour[1], sun.colour[2]);
    text += strprintf("sun_sprite_colour %.6f %.6f %.6f\n", sun.spriteColour[0], sun.spriteColour[1],
                      sun.spriteColour[2]);
    text += strprintf("sun_size %.6f %.6f %.6f\n", sun.size[0], sun.size[1], sun.size[2]);
    text += strprintf("sun_angle %.8f %.8f %.8f   # measured at H %.3f\n", sun.angle[0], sun.angle[1], sun.angle[2],
                      sun.h);
    text += strprintf("sun_power %.8f %.6f %u\n", sun.power, sun.opacity, sun.primitives);
    text += strprintf("sun_present %d   # 1 the frame drew it, 0 the producer was holding it\n", sun.drawn ? 1 : 0);
    text += strprintf("sun_modulate %.6f %.6f\n", sun.coreModulate, sun.coronaModulate);
    if (sun.blendGiven)
        text += strprintf("sun_blend %d   # gpu.h BlendMode: 0 opaque, 1 half, 2 add, 3 subtract, 4 add-quarter\n",
                          sun.blend);
    if (stage.hasSunCore)
        writeSpriteFit(text, "sun_core", stage.sunCore);
    if (stage.hasSunCorona)
        writeSpriteFit(text, "sun_corona", stage.sunCorona);
}

// Through a temporary renamed over the name, so a kill mid-write leaves the old file or the
// new one, never a cut one.
bool writeText(const std::string& path, const std::string& text, std::string& reason)
{
    std::string why;
    if (plat::writeFileAtomic(path, text, why))
        return true;
    reason = "cannot write " + path + ": " + why;
    return false;
}

} // namespace

bool exportStage(const std::string& folder, const StageFrame& stage, std::string& reason)
{
    std::error_code error;
    if (!folder.empty() && !fs::create_directories(folder, error) && !fs::is_directory(folder, error)) {
        reason = "cannot make " + folder;
        return false;
    }
    std::string text = "# a stage, written by Vada R (docs/STAGE.md). One directive per line.\n"
                       "# Every convention is a directive: a field this file does not name is\n"
                       "# absent when it is read, and the reader says which.\n"
                       "version 1\n";
    text += strprintf("from %s\n", stage.source == StageSource::gameFrame ? "game_frame" : "stage_folder");
    text += strprintf("frame %llu\n", static_cast<unsigned long long>(stage.frame));
    text += strprintf("time %.6f        # the world's own clock, seconds: what a title animates with\n",
                      stage.worldClock);
    if (stage.hasTerrain) {
        text += "\n# the ground: a folder a TerrainSet can load (world/terrain/terrain_data.h)\nterrain " +
                stage.terrainFolder + "\n";
        if (!stage.terrainName.empty())
            text += "terrain_name " + stage.terrainName + "\n";
        text += strprintf("terrain_hash %llu\n", static_cast<unsigned long long>(stage.terrainHash));
    } else if (stage.noTerrain) {
        text += "\n# the ground: none - this world has no ground to stand in for\nterrain none\n";
    }
    writeScenery(text, stage);
    writeLights(text, stage);
    writeFrame(text, stage);
    if (stage.hasSky)
        writeSkyBlock(text, stage.sky);
    if (stage.skyMaskStated)
        text += strprintf("sky_mask %d   # the backdrop raises the console's mask bit (1) or leaves it clear (0), as "
                          "measured\n",
                          stage.skyMaskRaised ? 1 : 0);
    writeSun(text, stage);
    if (stage.hasSunRecord)
        writeSunRecordBlock(text, stage.sunRecord, stage.sunRecordProfiles);
    const std::string base = folder.empty() ? std::string() : folder + "/";
    if (!writeText(base + "stage.txt", text, reason))
        return false;
    return writeEnvironmentTxt(stage.environment, base + "environment.txt", reason);
}

} // namespace qv
