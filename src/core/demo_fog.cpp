#include "core/demo_fog.h"

#include <algorithm>

#include "core/car_record.h"
#include "core/demo_title.h"
#include "core/title_frame_answers.h"
#include "cpu/bus.h"

namespace qv {

bool readDemoFog(const Bus& memory, DemoFog& fog)
{
    uint32_t at = 0;
    int32_t words[6] = {};
    if (!memory.copyOut(DemoTitle::fogWord, &at, 4) || !isRamPointer(at) || !memory.copyOut(at, words, sizeof words))
        return false;
    for (int i = 0; i < 3; ++i)
        fog.farColour[i] = uint32_t(words[i]);
    fog.start = words[3];
    fog.far = words[4];
    fog.projection = words[5];
    return fog.start >= 0 && fog.far > 0 && fog.projection > 0;
}

void demoHaze(const DemoFog& fog, uint8_t rgb[3])
{
    for (int i = 0; i < 3; ++i)
        rgb[i] = uint8_t(std::min<uint32_t>(255, fog.farColour[i] >> 4));
}

TitleFogBand demoFogBand(const DemoFog& fog)
{
    // DQA as the race loads it, truncated as its C divides; IR0 is (DQA 65536 H / SZ + DQB)
    // / 4096, 0 where the fade starts. A fade that stays below one whole ends where the slope
    // is a tenth of DQB, at nine tenths of its far level; a fade that reaches one whole
    // (4096 x 4096) ends there.
    constexpr double whole = 4096.0 * 4096.0;
    const int64_t dqa = -(int64_t(fog.far >> 16) * fog.start / fog.projection);
    const double slope = double(-dqa) * 65536.0 * fog.projection;
    const double end = double(fog.far) > whole ? slope / (double(fog.far) - whole) : slope / (double(fog.far) / 10.0);
    TitleFogBand band;
    band.start = float(fog.start);
    band.end = float(int64_t(end));
    band.curve = 1.0f;
    band.radial = false;
    band.metricStated = true;
    band.ownColour = false;
    return band;
}

bool DemoTitle::hazeColour(const Bus& memory, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    DemoFog fog;
    if (!readDemoFog(memory, fog))
        return false;
    uint8_t rgb[3];
    demoHaze(fog, rgb);
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
    const std::lock_guard<std::mutex> lock(fogMutex);
    lastFog = demoFogBand(fog);
    return true;
}

bool DemoTitle::fogBand(TitleFogBand& band)
{
    const std::lock_guard<std::mutex> lock(fogMutex);
    if (!lastFog)
        return false;
    band = *lastFog;
    return true;
}

} // namespace qv
