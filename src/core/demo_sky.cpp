// The demo race's sky as the race draws it, stated as a title states its sky record: the
// frame's clear colour (the GTE's far colour, which the course fades toward with its
// distance) everywhere below a darker zenith, the horizon drawn ahead where the fog band has
// faded the world into it, and the sun low ahead of the start, where the race paints it
// (scene.c's drawSun), painted by the game. The race's stage folder (tools/demo_stage.py)
// keeps the race's light from above as its sun, the light its world is lit by.

#include "core/demo_car.h"
#include "core/demo_sun.h"
#include "core/demo_title.h"
#include "core/sky_record.h"

#include <string>

namespace qv {

namespace {

// The GTE's far colour in whole levels: control registers 21 to 23 hold 0x10, 0x0C and
// 0x20 sixteenths of a level, shifted by four.
constexpr uint8_t skyColour[3] = {0x10, 0x0C, 0x20};
// The zenith is six tenths of the sky's colour.
constexpr float zenithShare = 0.6f;
// The fade starts FADE_START units away at the GTE's H and reaches nine tenths of its far
// half where DQA 65536 H / SZ is a tenth of DQB (FADE_FAR), DQA being -128 FADE_START / H.
constexpr int skyFadeStart = 600;
constexpr int fadeProjection = 256;
constexpr double skyFadeFar = double(1 << 23);
// The demo's units in a metre: its 70-unit car is 4.4 m long.
constexpr float skyMetresPerUnit = 0.0625f;
constexpr const char* skyName = "demo_noon";

float horizonDistance()
{
    const int dqa = -(128 * skyFadeStart / fadeProjection);
    return float(int(double(-dqa) * 65536.0 * fadeProjection / (skyFadeFar / 10.0)));
}

} // namespace

bool DemoTitle::skyDome(uint32_t, const Bus& memory, SkyRecord& out)
{
    if (!demoRacing(memory))
        return false;
    out = SkyRecord{};
    out.name = skyName;
    for (int i = 0; i < 3; ++i) {
        out.zenith[i] = uint8_t(float(skyColour[i]) * zenithShare);
        out.ground[i] = skyColour[i];
    }
    out.hasGround = true;
    SkyRecord::Layer& horizon = out.layers.emplace_back();
    horizon.height = 0.0f;
    horizon.distance = horizonDistance();
    for (int i = 0; i < 3; ++i)
        horizon.towardSun[i] = horizon.awayFromSun[i] = skyColour[i];
    out.sunAt[0] = demoSunAzimuth;
    out.sunAt[1] = demoSunElevation;
    out.sunDrawn = true;
    out.metresPerUnit = skyMetresPerUnit;
    out.hash = SkyRecord::hashOf(out);
    return true;
}

std::string DemoTitle::domeDescription() const
{
    return "the race's sky dome from its sky colour and its horizon, read live";
}

bool DemoTitle::skyRecordStage(const SkyRecord& sky, std::string& stageName)
{
    if (sky.name != skyName)
        return false;
    stageName = folder() + "/stage";
    return true;
}

} // namespace qv
