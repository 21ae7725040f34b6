#pragma once

#include "world/atmosphere/atmo_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace qv {

// A sky of two layers drawn ahead over a ground colour, seen from 40 units up, with the sun
// at azimuth 30 and a glow.
inline SkyRecord twoLayerSky()
{
    SkyRecord sky;
    sky.zenith[0] = 60;
    sky.zenith[1] = 110;
    sky.zenith[2] = 200;
    SkyRecord::Layer high;
    high.height = 400.0f;
    high.distance = 2000.0f;
    high.towardSun[0] = 140;
    high.towardSun[1] = 170;
    high.towardSun[2] = 220;
    high.awayFromSun[0] = 90;
    high.awayFromSun[1] = 140;
    high.awayFromSun[2] = 210;
    high.turns = true;
    high.glows = true;
    SkyRecord::Layer low = high;
    low.height = 40.0f;
    low.distance = 3000.0f;
    low.towardSun[0] = 230;
    low.towardSun[1] = 220;
    low.towardSun[2] = 200;
    low.glows = false;
    sky.layers = {high, low};
    sky.ground[0] = 70;
    sky.ground[1] = 80;
    sky.ground[2] = 50;
    sky.hasGround = true;
    sky.glow[0] = 48.0f;
    sky.glow[1] = 120.0f;
    sky.glow[2] = 300.0f;
    sky.sunAt[0] = 30.0f;
    sky.sunAt[1] = 25.0f;
    sky.metresPerUnit = 0.25f;
    sky.hash = SkyRecord::hashOf(sky);
    return sky;
}

// A stage holding a finished fit of known parameters (no tables) for that sky, a camera
// looking level toward azimuth 10, and the frame's state.
inline void prepareStage(AtmoStage& stage)
{
    stage.record = twoLayerSky();
    stage.hasRecord = true;
    stage.fit.params.sunElevation = 25.0f;
    stage.fit.params.radianceExposure = 24.0f;
    stage.fit.params.rayleighScale = 1.3f;
    stage.fit.ok = true;
    stage.fit.altitudeUnits = 40.0f;
    stage.fit.metresPerUnit = 0.25f;
    stage.fit.recordHash = stage.record.hash;
    stage.model = AtmoModel(stage.fit.params);
    stage.fitReady = true;
    stage.altitudeUnits = 40.0f;
    stage.hasCamera = true;
    // Level view toward azimuth 10 (world y points down): rows right, up, forward.
    const float a = 10.0f * 3.14159265f / 180.0f;
    const float rotation[9] = {std::cos(a), 0.0f, -std::sin(a), 0.0f, 1.0f, 0.0f, std::sin(a), 0.0f, std::cos(a)};
    std::copy(rotation, rotation + 9, stage.camera.rotation);
    stage.camera.hasRotation = true;
    stage.frame = 500;
}

inline const char* const kRowNames[] = {
    "atmoR0",        "atmoR1",    "atmoR2",     "atmoSun",      "atmoCam",      "atmoRay",     "atmoMie",
    "atmoOzone",     "atmoAmb",   "atmoGround", "atmoMisc",     "atmoExtra",    "atmoVeil",    "atmoMist",
    "atmoTransport", "atmoSolar", "atmoOptics", "atmoGrade",    "atmoMist2",    "atmoSurface", "atmoCamera",
    "atmoLook0",     "atmoLook1", "atmoLook2",  "atmoLookInv0", "atmoLookInv1", "atmoLookInv2"};

// The block's 560 bytes as text, register by register, every float to six figures.
inline std::string blockText(const AtmoConstants& block)
{
    const float* f = reinterpret_cast<const float*>(&block);
    std::string text;
    char line[160];
    for (int r = 0; r < 35; ++r) {
        const char* name = r < 27 ? kRowNames[r] : "atmoNodes";
        std::snprintf(line, sizeof line, "%s %.6g %.6g %.6g %.6g\n", name, double(f[r * 4]), double(f[r * 4 + 1]),
                      double(f[r * 4 + 2]), double(f[r * 4 + 3]));
        text += line;
    }
    return text;
}

} // namespace qv
