#pragma once
// The sun as the sun stage placed it in the frame last built: where and how large it stood
// on the screen, its colour and light, the lens it was measured through and the flares the
// title drew beside it, as the frame topic's light line tells it.

#include <cstdint>
#include <string>

namespace qv {

struct SunDrawTally;
struct SunLight;
struct SunProfile;

struct SunOnScreen {
    bool onScreen = false;
    bool hasProjection = false;
    float x = 0, y = 0, canvasX = 0, canvasY = 0;
    float core = 0, corona = 0, box = 0;
    float colour[3] = {};
    float peak = 0;
    float power = 0;
    uint32_t primitives = 0;
    float direction[3] = {};
    float h = 0, offsetX = 0, offsetY = 0;
    float ghosts = 0;
    uint32_t ghostPrimitives = 0;
    float deposit = 0;
    const SunProfile* coreProfile = nullptr;
    float coreModulate = 0;
    const SunProfile* haloProfile = nullptr;
    float haloModulate = 0;

    // One line without its line feed.
    std::string describe() const;
};

// The frame's sun as placed, on screen where its box or halo reaches into the display of the
// size given, with the title's flares of the frame as its ghosts: the brightest
// flare's colour (1 the texture's own) and their light over a white screen of the display's size.
SunOnScreen sunOnScreenOf(const SunLight& sun, const SunDrawTally& draws, uint32_t width, uint32_t height);

} // namespace qv
