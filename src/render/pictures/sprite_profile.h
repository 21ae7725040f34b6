#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace qv {

// Why a sprite is or is not drawn from its radial profile. The first four are the
// caller's, found before the fit runs.
enum class SpriteProfileReason : uint8_t {
    None = 0,
    Untextured = 1,
    PaletteNotLive = 2,
    TextureWindow = 3,
    BlendNotNothing = 4,
    MixedTransparency = 5,
    NotRadial = 6,
    OverBudget = 7,
};

// The words of a sprite's refusal code (a SpriteProfileReason); "none" for 0 and for any code
// past the last.
const char* spriteWhyNotText(uint8_t code);

constexpr int kProfileRings = 48;
constexpr int kProfileOutlines = 15;
constexpr int kOutlineDirections = 64;

struct ProfileRing {
    float r = 0, g = 0, b = 0, coverage = 0;
};

using ProfileRings = std::array<ProfileRing, kProfileRings>;

// Where the point a sprite radiates from sits in it, which sets the span its outlines
// cover: a corner a quarter turn, an edge half a turn, the middle a whole turn.
enum class OutlineSpan : uint8_t { none, corner, topOrBottomEdge, leftOrRightEdge, middle };

// A glow sprite described by its colour and coverage in 48 rings about the point it
// radiates from, and up to 15 iso-brightness outlines about that point.
struct SpriteProfile {
    ProfileRings rings{};
    std::array<float, kProfileRings> ringShares{};
    float centreX = 0, centreY = 0;
    float radiusScale = 0;
    bool accepted = false;
    SpriteProfileReason reason = SpriteProfileReason::NotRadial;
    float residual = 0;
    float peak = 0;
    uint32_t texels = 0;
    int32_t visible = 0;
    int32_t semiTransparent = 0;
    int32_t levels = 0;
    bool cutAtCircle = false;
    OutlineSpan outlineKind = OutlineSpan::none;
    uint8_t outlineCount = 0;
    std::array<float, kProfileOutlines> outlineRadii{};
    std::array<std::array<float, kOutlineDirections>, kProfileOutlines> outlineShapes{};
    float offRound = 0;
    std::string centreName;
    std::array<uint16_t, 8> where{}; // the caller's: page x, y, palette x, y, u, v, width, height
    int32_t colours = 0;
};

// Texels are 0xAARRGGBB, rows from the top. Sprites of more than 4096 texels are not fitted.
SpriteProfile fitSpriteProfile(const uint32_t* texels, uint32_t width, uint32_t height, float originU, float originV);
// The rings about one candidate centre and their RMS error against the visible texels.
float scoreProfileCentre(const uint32_t* texels, uint32_t width, uint32_t height, float x, float y, ProfileRings& rings,
                         float& radiusScale);
void traceProfileOutlines(const uint32_t* texels, uint32_t width, uint32_t height, float centreX, float centreY,
                          float fractionX, float fractionY, SpriteProfile& profile);
// True when the well-covered rings never brighten outward by more than 4% of their peak.
bool profileFallsOff(const ProfileRings& rings);

} // namespace qv
