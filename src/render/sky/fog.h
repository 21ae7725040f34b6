#pragma once

// The fog band of a frame: where the fog starts (the clear depth) and where it is complete,
// along which metric and toward which colour. It comes from the settings, the band the
// stage record carried (a stage folder's fog_band line or the title's suggestion) and the
// depth cue the title programmed, held over frames that bring none.

#include "render/capture/capture_records.h"

#include <array>
#include <cstdint>

namespace qv {

class SceneResolve;
struct AtmoStage;
struct FogPass;
struct RendererOptions;
struct StageFrame;

struct FogBand {
    // Takes the frame's stage record: its haze colour and, when it carries one, its depth
    // cue (a law that differs from the one held, or one after a frame without); a record
    // without one after a frame with one falls back to the title's default cue, or none.
    // The last frame's batch counts start again.
    void takeStageFrame(const StageFrame& stage);
    // Holds the title's default cue, or no cue when the title gives none.
    void takeDefaultCue();
    // Takes the band the stage record carries as the title band, only when it differs from
    // the one held; a record without one clears it.
    void takeTitleBand(const StageFrame& stage);

    // Whether the settings or the title band state any of start, end or curve.
    bool hasBand() const;
    // A setting below 0 gives the title depth, above 1 is a depth in screen units, and from
    // 0 to 1 a share of the far depth (the settings', else the cue's complete depth).
    float resolveDepth(float setting, uint32_t titleDepth) const;
    float clearDepth() const;
    float fullDepth() const;
    bool applies() const;
    // The band is measured along the ray rather than the view axis.
    bool radial() const;
    // The colour the band hazes toward, each channel 0 to 1.
    std::array<float, 3> colour() const;
    // The shaders' fog ramp: start, 1 / (end - start) and curve of a stated band, or the
    // console's own law (curve 0); then the metric (0 off, 1 view depth, 2 along the ray).
    std::array<float, 4> shaderConstants() const;
    // The colour and alpha a batch of the blend mixes towards: with the fog composited, no
    // colour and the blend's share of alpha; else the band's colour (none for the adding
    // and subtracting blends) with alpha 0.
    std::array<float, 4> blendColour(uint8_t blend) const;
    // The settings' extended draw distance as a factor, 1 when not extended.
    float drawDistanceScale() const;

    // The fog and haze block of a world draw, from the band in force (the stage folder's
    // or the frame's) or the atmosphere's sky haze when that is asked for and set.
    static FogPass compose(const SceneResolve& scene, const RendererOptions& options, bool useSkyHaze, bool texDFlag,
                           float texDValue);

    const RendererOptions* options = nullptr;
    // The band the stage record carried last; a value below 0 is not said.
    float titleStart = -1.0f;
    float titleEnd = -1.0f;
    float titleCurve = -1.0f;
    bool titleRadial = false;
    bool titleMetricStated = false;
    bool titleOwnColour = false;
    float titleReach = -1.0f; // where the title's own ground ends along the view axis
    bool titleBand = false;
    bool canComposite = false;
    uint8_t haze[3] = {};
    bool hazePresent = false;
    DepthCue cue;
    // The cue the title gave when the renderer was made, when it gave one.
    bool hasDefaultCue = false;
    DepthCue defaultCue;
    bool cueLastFrame = false; // the last record taken carried a cue
    uint64_t cueTakes = 0;     // times the band took a cue of the title's
    double cueShare = 0.0;
    uint32_t cueRecords = 0;
    bool cueOverflow = false;
    uint64_t cueTag = 0;
    uint64_t framesWithoutCue = 0;
    uint64_t framesWithCue = 0;
    uint64_t batchesHazed = 0;
    uint32_t lastFrameBatches = 0;
    uint32_t lastFrameHazed = 0;

private:
    float startSetting() const;
    float endSetting() const;
};

// The fog ramp of an atmosphere pass: the band's when it applies and the atmosphere holds
// no stage environment, else none (z -1); w is the atmosphere mode, 4 along the ray, else 3.
std::array<float, 4> fogPassConstants(const AtmoStage& atmosphere, const FogBand& band);

} // namespace qv
