#pragma once

// The race HUD of a full race state painted with the tests' block font, for the geometry's
// tests and its benchmark.

#include <cstdio>
#include <string>

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/hud_test_font.h"
#include "core/quillore_module.h"
#include "temp_folder.h"

namespace qv::test {

class RaceHudPainting {
public:
    RaceHudPainting() : module(folder.root().string())
    {
        const std::string path = folder.write("hud_font.txt", hudTestFont());
        std::string reason;
        loaded = module.figuresFont.load(path, reason) && module.wordsFont.load(path, reason) &&
                 module.lcdFont.load(path, reason);
        module.hud.mphPerUnit = 0.5f;
        folder.write("stages/coast/course/map.txt", "line 0 0 23000 0 23000 -23000\n");

        state.place = 1;
        state.cars = 4;
        state.lap = 2;
        state.laps = 3;
        state.lapTimes[0] = 61234;
        state.lapTimes[1] = 59876;
        state.bestTime = 58000;
        state.timeLimit = 2745;
        state.elements = 0x7F;
        state.sectionTime = 15000;
        state.sectionRecord = 14000;
        state.sectionNumber = 3;
        state.splitShown = 1;
        state.split = -1250;
        state.speed = 200;
        state.gear = 3;
        state.rpm = 4000;
        state.dotCount = 2;
        state.dots[0] = {11500, -23000, 0};
        state.dots[1] = {0, 0, 9};
        std::snprintf(state.mapName, sizeof state.mapName, "%s", "coast");
    }

    // Paints the HUD on a canvas `width` game units wide and 240 high, one target unit a
    // game unit; false when the fonts did not load or the module painted nothing.
    bool paint(HudCanvas& canvas)
    {
        const std::vector<uint8_t> bytes = hudStateBytes(state);
        HudDraw request{bytes.data(), bytes.size(), nullptr, 0, 0.0f};
        canvas.shapeList().canvasWidth = canvas.width();
        canvas.shapeList().canvasHeight = 240.0f;
        return loaded && module.hudNumbers(request, canvas);
    }

    TempFolder folder{"race_hud"};
    QuilloreModule module;
    HudState state;
    bool loaded = false;
};

} // namespace qv::test
