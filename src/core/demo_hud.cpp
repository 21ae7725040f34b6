// The demo race's HUD as the engine draws it over its own frames: the lap, the lap's time and
// the best lap, and the speed, read from the race's state, set as a segment readout where the
// race prints them.
#include "console/draw_cmd.h"
#include "core/demo_title.h"
#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_memory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace qv {

namespace {

// The race's words (struct DemoState of tests/guest/demo/demo.h): laps finished, the last
// and best laps in frames (0: none yet), the car's speed in 1/256 units a frame, and the frames
// of the lap under way.
constexpr uint32_t lapsWord = DemoTitle::stateAddress + 4 * 11;
constexpr uint32_t lastLapWord = DemoTitle::stateAddress + 4 * 12;
constexpr uint32_t bestLapWord = DemoTitle::stateAddress + 4 * 13;
constexpr uint32_t speedWord = DemoTitle::stateAddress + 4 * 14;
constexpr uint32_t lapFramesWord = DemoTitle::stateAddress + 4 * 27;
// The race counts 60 frames a second, shows its speed in 1/64 units a frame, and goes no
// faster than 32 units a frame (race.c's TOP_SPEED).
constexpr int32_t framesPerSecond = 60;
constexpr uint32_t shownSpeedShift = 6;
constexpr uint32_t topSpeedShown = (32u << 8) >> shownSpeedShift;

// The colour a white texel of the race's font shows in under one of the race's shading words
// (blue, green, red from the top byte down; 128 leaves a texel as it is): 0xRRGGBB.
constexpr uint32_t shownColour(uint32_t word)
{
    uint32_t colour = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const uint32_t level = word >> (8 * channel) & 0xFF;
        colour |= std::min<uint32_t>(255, level * 255 / 128) << (16 - 8 * channel);
    }
    return colour;
}
// The shading words the race prints its words with (race.c's drawHud): the lap and its time,
// the best lap, the speed.
constexpr uint32_t lapColour = shownColour(0x808080);
constexpr uint32_t bestColour = shownColour(0x80C0C0);
constexpr uint32_t speedColour = shownColour(0x40A0A0);

// The race prints its words in its font (font.c): 4-bit texels of the page at 704,0 through
// the palette at 640,32. Nothing else of a race's frame samples that page.
bool printedInFont(const DrawCmd& command)
{
    return command.kind != DrawCmd::vramWrite && command.depth == 1 && command.pageX == 704 && command.pageY == 0 &&
           command.clutX == 640 && command.clutY == 32;
}

int32_t milliseconds(uint32_t frames)
{
    return int32_t(std::min<uint64_t>(uint64_t(frames) * 1000 / framesPerSecond, INT32_MAX));
}

// The seven segments of a readout cell, by bit: the top, the top right, the bottom right, the
// bottom, the bottom left, the top left and the middle; none for a character it cannot show.
uint8_t segmentsOf(char c)
{
    static constexpr std::array<uint8_t, 10> digits{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= '0' && c <= '9')
        return digits[size_t(c - '0')];
    switch (c) {
    case 'A': return 0x77;
    case 'B': return 0x7C;
    case 'E': return 0x79;
    case 'L': return 0x38;
    case 'P': return 0x73;
    case 'S': return 0x6D;
    case 'T': return 0x78;
    case '-': return 0x40;
    default: return 0;
    }
}

// One box of a readout, as a closed contour of four points.
void addBox(std::vector<HudPoint>& points, std::vector<uint32_t>& lengths, float x0, float y0, float x1, float y1)
{
    points.insert(points.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    lengths.push_back(4);
}

// The text as a segment readout whose cells are height tall, from its top left corner; the
// colon and the point between the cells, a space a cell of nothing. Returns the right edge.
float drawReadout(HudCanvas& canvas, const std::string& text, float x, float top, float height, uint32_t colour)
{
    const float w = height * 0.55f, t = height / 7.0f, h = height / 2.0f, gap = height * 0.2f;
    std::vector<HudPoint> points;
    std::vector<uint32_t> lengths;
    for (const char c : text) {
        if (c == ':' || c == '.') {
            if (c == ':')
                addBox(points, lengths, x, top + h - 2 * t, x + t, top + h - t);
            addBox(points, lengths, x, top + height - t, x + t, top + height);
            x += t + gap;
            continue;
        }
        const uint8_t lit = segmentsOf(c);
        const float right = x + w, middle = top + h;
        const std::array<std::array<float, 4>, 7> boxes{{{x + t, top, right - t, top + t},
                                                         {right - t, top + t, right, middle},
                                                         {right - t, middle, right, top + height - t},
                                                         {x + t, top + height - t, right - t, top + height},
                                                         {x, middle, x + t, top + height - t},
                                                         {x, top + t, x + t, middle},
                                                         {x + t, middle - t / 2, right - t, middle + t / 2}}};
        for (int s = 0; s < 7; ++s)
            if (lit >> s & 1)
                addBox(points, lengths, boxes[size_t(s)][0], boxes[size_t(s)][1], boxes[size_t(s)][2],
                       boxes[size_t(s)][3]);
        x = right + gap;
    }
    if (!lengths.empty()) {
        canvas.fillOutlined(points, lengths, colour, 1.0f, true);
        // The lit segments glow, as a lit readout's do, where the HUD's style draws a glow.
        canvas.shapeList().shapes.back().style.glow = 1;
    }
    return x;
}

// A time as the race shows it: minutes, seconds and hundredths.
std::string raceTime(int32_t ms)
{
    if (ms < 0)
        return "-:--.--";
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", ms / 60000, ms / 1000 % 60, ms / 10 % 100);
    return text;
}

} // namespace

bool DemoTitle::hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>& draws, const std::vector<uint8_t>*,
                            HudRead& read)
{
    if (!read.engineDrawsWorld) {
        read.reason = "the race's own HUD on the race's frames; the engine's is for the frames it draws";
        return false;
    }
    if (readTitleWord(memory, carRecordWord) == 0) {
        read.reason = "no race: the demo shows no HUD before it";
        return false;
    }
    HudState state;
    state.lap = uint8_t(std::min<uint32_t>(readTitleWord(memory, lapsWord) + 1, 255));
    state.laps = 0;
    // The lap under way and the last lap, the race's times in milliseconds.
    state.lapTimes[0] = milliseconds(readTitleWord(memory, lapFramesWord));
    const uint32_t last = readTitleWord(memory, lastLapWord), best = readTitleWord(memory, bestLapWord);
    state.lapTimes[1] = last != 0 ? milliseconds(last) : -1;
    state.bestTime = best != 0 ? milliseconds(best) : -1;
    state.speed = uint16_t(std::min<uint32_t>(readTitleWord(memory, speedWord) >> shownSpeedShift, 0xFFFF));
    state.elements = hudRecordBit | hudEngineBit;
    read.state = hudStateBytes(state);
    // The race's own words are left out of the frame: the recreated HUD draws them.
    read.marks.assign(draws.size(), 0);
    for (size_t i = 0; i < draws.size(); ++i)
        read.marks[i] = printedInFont(draws[i]) ? 1 : 0;
    read.firstFlag = 0;
    read.secondFlag = 1;
    return true;
}

bool DemoTitle::hudNumbers(const HudDraw& draw, HudCanvas& canvas)
{
    HudState state;
    if (!readHudState(draw.state, draw.stateSize, state))
        return false;
    // Where race.c's drawHud prints them, its letters 16 units tall (8 for the best lap's).
    drawReadout(canvas, "LAP " + std::to_string(state.lap), 8.0f, 8.0f, 16.0f, lapColour);
    drawReadout(canvas, raceTime(state.lapTimes[0]), 200.0f, 8.0f, 16.0f, lapColour);
    if (state.bestTime >= 0) {
        const float right = drawReadout(canvas, "BEST", 200.0f, 28.0f, 8.0f, bestColour);
        drawReadout(canvas, raceTime(state.bestTime), right + 4.0f, 28.0f, 8.0f, bestColour);
    }
    char speed[8];
    std::snprintf(speed, sizeof speed, "%03u", unsigned(std::min<uint32_t>(state.speed, 999)));
    drawReadout(canvas, speed, 8.0f, 216.0f, 16.0f, speedColour);
    return true;
}

bool DemoTitle::ownsHudRecord(const uint8_t* bytes, std::size_t size) const
{
    return isHudState(bytes, size);
}

std::string DemoTitle::hudStatus() const
{
    return "the race's lap, times and speed, read from the race's state, on the frames the engine draws";
}

std::string DemoTitle::hudStateName(const uint8_t* bytes, std::size_t size) const
{
    HudState state;
    if (!readHudState(bytes, size, state))
        return "not a state of this title's HUD\n";
    return "lap " + std::to_string(state.lap) + ", its time " + raceTime(state.lapTimes[0]) + "; the last lap " +
           raceTime(state.lapTimes[1]) + ", the best " + raceTime(state.bestTime) + "; speed " +
           std::to_string(state.speed) + " of " + std::to_string(topSpeedShown) + "\n";
}

std::string DemoTitle::hudReadName(const HudRead& read) const
{
    return hudStateName(read.state.data(), read.state.size());
}

} // namespace qv
