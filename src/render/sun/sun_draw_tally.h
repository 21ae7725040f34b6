#pragma once

// The frame's draws of the title's sun body and lens flares, gathered while the builder
// walks the draw list: where on screen the body was drawn and how often, its box, how big
// and bright its sprites were with their textures' profiles, and the projection its first
// linked vertex was drawn through. Reset at the start of every frame built from a console
// frame; the sun fit and audit read it after the draw loop.

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace qv {

struct DrawCmd;
struct SpriteProfile;
struct SunCapture;
struct SunRecords;

// A sprite profile summed up: its mean and peak brightness (0 to 255) and the peak's colour
// scaled so its largest channel is 1.
struct SpriteSummary {
    float mean = 128.0f;
    float peak = 255.0f;
    float peakColour[3] = {1.0f, 1.0f, 1.0f};
};

SpriteSummary summariseSprite(const SpriteProfile& profile);

struct SunDrawTally {
    // Counts the sun body's triangles and quads: positions, box, brightness, the smallest
    // and the largest draw.
    void addSunBody(const DrawCmd& cmd, const SpriteProfile* profile);
    // The projection the body's first linked vertex was drawn through, kept when none is
    // held and the lens is above 0: the lens, the vertex's projection centre (pixels) and
    // the geometry unit's screen offset (16.16).
    void noteProjection(float vertexLens, float centreX, float centreY, int32_t offsetX, int32_t offsetY);
    void addFlare(const DrawCmd& cmd, const SpriteProfile* profile);

    std::map<std::pair<int16_t, int16_t>, uint32_t> positions;
    // How many of the body's draws were centred at each place (x, y rounded to the pixel).
    std::map<std::pair<int16_t, int16_t>, uint32_t> centres;
    float bounds[4] = {1e9f, 1e9f, -1e9f, -1e9f}; // left, top, right, bottom
    float weightedBrightness = 0.0f;
    float peak = 0.0f;
    float peakColour[3] = {1.0f, 1.0f, 1.0f};
    float smallestHalfSide = 0.0f;
    float smallestArea = 1e18f;
    const SpriteProfile* smallestProfile = nullptr;
    float smallestBrightness = 0.0f;
    const SpriteProfile* largestProfile = nullptr;
    float largestArea = 0.0f;
    float largestBrightness = 0.0f;
    float largestPolygonSide = 0.0f; // the square root of the largest draw's polygon area
    float flarePeakBrightness = 0.0f;
    float flareWeightedBrightness = 0.0f;
    uint32_t flareDraws = 0;
    uint8_t firstSemiTransparent = 0;
    uint8_t semiTransparencyNoted = 0;
    float lens = 0.0f;
    float centre[2] = {};
    float gteOffset[2] = {};
    int16_t areaOrigin[2] = {};
    uint8_t hasProjection = 0;
    uint32_t sunBodyDraws = 0;
};

// The frame's sun capture from its sun body's draws: where they were centred and how often,
// their box, the light their sprites gave (each draw's area times its sprite's mean level
// times its colour), the brightest level and its colour, the smallest draw's half side as the
// core's radius and half the largest's side as the halo's, and the lens the first linked one
// was drawn through. The smallest draw's fitted sprite is the disc's profile and the largest's
// the halo's, each stored in the sun's records and modulated by its draw's colour. An empty
// capture when the frame drew no body.
SunCapture sunCaptureOf(const SunDrawTally& tally, SunRecords& records);

} // namespace qv
