// The recreated race HUD laid out in the game's 320 by 240 screen units, widened to the
// right on a wider canvas: place and cars, record and lap times, time limit, section times
// and split, the rev counter with its needle, the speed and gear readouts and the course map.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/course_map.h"
#include "core/hud_canvas.h"
#include "core/hud_text.h"
#include "core/quillore_module.h"

namespace qv {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t amber = 0xF0A51E;
constexpr uint32_t redline = 0xE0281E;

// The values every element of one draw shares.
struct HudLayout {
    float widening = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    HudTextStyle heading;
    float lapGap = 0.0f;
    uint32_t laps = 0;
};

HudLayout layoutFor(const HudCanvas& canvas, const HudFont& figures, const HudFont& words, const HudState& state)
{
    HudLayout layout;
    layout.widening = std::max(canvas.width() - 320.0f, 0.0f);
    layout.left = layout.widening + 233.0f;
    layout.right = layout.widening + 310.0f;
    const float record = measure(words, "RECORD", {9.0f, 0.0f, 0.0f, 1.0f}).width();
    layout.heading = {9.0f, (layout.right - layout.left - record) / 5.0f / 9.0f, 0.0f, 1.0f};
    float widest = 0.0f;
    for (const char* label : {"F", "1", "2", "3", "4", "5", "6", "7", "8"})
        widest = std::max(widest, measure(figures, label, hudTimeStyle).width());
    const float colon = measure(figures, ":", hudTimeStyle).width();
    const std::string zero = formatLapTime(0);
    const DigitCells cells = digitCells(figures, zero, hudTimeStyle);
    if (zero.size() >= 2)
        layout.lapGap = (layout.right - (colon + (widest + layout.left + 2.0f) + 4.0f) - cells.total) /
                        float(zero.size() - 1);
    layout.laps = std::min<uint32_t>(state.laps, HudState::maxLaps);
    return layout;
}

// A quad around the segment from a to b, halfA and halfB wide on either side at each end.
std::vector<HudPoint> quadAround(HudPoint a, HudPoint b, float halfA, float halfB)
{
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    const float nx = length > 0.0f ? -(b.y - a.y) / length : 0.0f;
    const float ny = length > 0.0f ? (b.x - a.x) / length : 0.0f;
    return {{a.x - nx * halfA, a.y - ny * halfA},
            {b.x - nx * halfB, b.y - ny * halfB},
            {b.x + nx * halfB, b.y + ny * halfB},
            {a.x + nx * halfA, a.y + ny * halfA}};
}

std::vector<HudPoint> box(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

uint8_t needleChannel(float value)
{
    return uint8_t(std::clamp(std::round(value), 0.0f, 255.0f));
}

// The rev counter's angle for r revolutions per minute, counter-clockwise with y up.
float revAngle(float revolutions)
{
    return (2560.0f - 0.256f * std::clamp(revolutions, 0.0f, 10000.0f)) / 4096.0f * 2.0f * pi;
}

HudPoint onRay(HudPoint centre, float angle, float distance)
{
    return {centre.x + distance * std::cos(angle), centre.y - distance * std::sin(angle)};
}

void drawRevCounter(HudCanvas& canvas, const HudFont& figures, HudPoint centre, float needleRevolutions)
{
    for (int i = 0; i <= 40; ++i) {
        const bool major = i % 4 == 0;
        const float angle = revAngle(250.0f * float(i));
        const float half = (major ? 1.6f : 1.0f) / 2.0f;
        const std::vector<HudPoint> tick = quadAround(onRay(centre, angle, major ? 30.25f : 32.0f),
                                                      onRay(centre, angle, 37.5f), half, half);
        canvas.fillOutlined(tick, {4}, 250 * i >= 8000 ? redline : white, 1.0f, true);
    }

    HudTextStyle numeral{5.0f, 0.25f, 0.0f, 1.0f};
    const float eight = measure(figures, "8", numeral).width();
    if (eight > 0.0f)
        numeral.stretch = 3.0f / eight;
    for (int i = 0; i <= 10; ++i) {
        const std::string text = std::to_string(i);
        const float angle = revAngle(1000.0f * float(i));
        const HudPoint mark = onRay(centre, angle, 30.25f);
        const float halfWidth = measure(figures, text, numeral).width() / 2.0f;
        const float halfHeight = 2.5f;
        float low = 0.0f;
        float high = 30.25f;
        for (int step = 0; step < 40; ++step) {
            const float middle = (low + high) / 2.0f;
            const HudPoint at = onRay(centre, angle, middle);
            const float gap = std::hypot(std::max(std::fabs(mark.x - at.x) - halfWidth, 0.0f),
                                         std::max(std::fabs(mark.y - at.y) - halfHeight, 0.0f));
            (gap > 1.5f ? low : high) = middle;
        }
        const HudPoint at = onRay(centre, angle, low);
        drawTextAligned(canvas, figures, text, numeral, at.x, at.y + 2.5f, white, 1.0f, true, 0);
    }

    const float angle = revAngle(needleRevolutions);
    for (int j = 0; j < 48; ++j) {
        const float a = float(j) / 48.0f;
        const float b = float(j + 1) / 48.0f;
        const float m = (a + b) / 2.0f;
        const uint32_t colour = uint32_t(needleChannel(176.0f * m + 208.0f * (1.0f - m))) << 16 |
                                uint32_t(needleChannel(176.0f * m + 24.0f * (1.0f - m))) << 8 |
                                needleChannel(48.0f * (1.0f - m));
        canvas.fillOutlined(quadAround(onRay(centre, angle, 33.0f * a), onRay(centre, angle, 33.0f * b),
                                       1.5f - 0.5f * a, 1.5f - 0.5f * b),
                            {4}, colour, 1.0f, false);
    }
}

} // namespace

const CourseMap* QuilloreModule::courseMap(const std::string& mapName)
{
    if (mapName.empty())
        return nullptr;
    auto found = courseMaps.find(mapName);
    if (found == courseMaps.end())
        found = courseMaps.emplace(mapName, readCourseMapFile(moduleFolder + "/stages/" + mapName + "/course/map.txt"))
                    .first;
    return found->second.empty() ? nullptr : &found->second;
}

bool QuilloreModule::hudNumbers(const HudDraw& draw, HudCanvas& canvas)
{
    HudState state;
    if (!readHudState(draw.state, draw.stateSize, state) || !figuresFont.loaded() || !wordsFont.loaded() ||
        !lcdFont.loaded())
        return false;
    const HudLayout layout = layoutFor(canvas, figuresFont, wordsFont, state);
    const float w = layout.widening;
    const float L = layout.left;
    const float R = layout.right;

    if (state.elements & hudPlaceBit) {
        const HudBox rank = drawTextAligned(canvas, wordsFont, "RANK", layout.heading, 14.0f, 24.0f, white, 1.0f, true,
                                            -1);
        uint32_t colour = white;
        float brightness = 1.0f;
        if (state.onPodium) {
            const long q = std::lround(4096.0 * std::sin(2.0 * 3.14159265358979323846 * state.pulse / 64.0)) / 64;
            colour = q >= 0 ? amber : white;
            brightness = float(std::labs(q) + 64) / 128.0f;
        }
        const HudBox place = drawTextAligned(canvas, figuresFont, std::to_string(state.place + 1),
                                             {20.0f, 0.0f, 0.0f, 1.0f}, 14.0f, 48.0f, colour, brightness, true, -1);
        const float bar = place.right + 5.0f;
        canvas.fillOutlined(box(bar, 28.0f, bar + 1.0f, 48.0f), {4}, white, 1.0f, true);
        drawTextAligned(canvas, figuresFont, std::to_string(state.cars), {14.0f, 0.0f, 0.0f, 1.0f}, bar + 8.0f, 46.0f,
                        white, 1.0f, true, -1);
        if (state.laps != 0 && state.lap >= state.laps) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 6; ++j) {
                    const float x = rank.right + 3.0f + 3.0f * float(j);
                    const float y = 15.0f + 3.0f * float(i);
                    canvas.fillOutlined(box(x, y, x + 3.0f, y + 3.0f), {4}, (i + j) % 2 ? 0x202020 : 0xFFFFFF, 1.0f,
                                        false);
                }
        }
    }
    if (state.elements & hudRecordBit) {
        drawTextAligned(canvas, wordsFont, "RECORD", layout.heading, L, 24.0f, white, 1.0f, true, -1);
        drawTimeRow(canvas, figuresFont, "F", state.bestTime, 36.0f, L, R, layout.lapGap);
        for (uint32_t i = 0; i < layout.laps; ++i)
            drawTimeRow(canvas, figuresFont, std::to_string(i + 1), state.lapTimes[i], 52.0f + 10.0f * float(i), L, R,
                        layout.lapGap);
    }
    if (state.elements & hudLimitBit) {
        const float y = 76.0f + 10.0f * float(std::max<int>(int(layout.laps) - 2, 0));
        const HudTextStyle small{5.0f, 0.0f, 0.0f, 1.0f};
        drawTextAligned(canvas, figuresFont, "TIMELIMIT", small, L, y, white, 1.0f, true, -1);
        drawTabular(canvas, figuresFont, formatTimeLimit(state.timeLimit), small, R, layout.lapGap * 5.0f / 7.0f, y,
                    white);
    }
    if (state.elements & hudSectionBit) {
        const float natural = measure(wordsFont, "SECTION.T", {9.0f, 0.0f, 0.0f, 1.0f}).width();
        const HudTextStyle heading{9.0f, (94.0f - natural) * 0.125f / 9.0f, 0.0f, 1.0f};
        drawTextAligned(canvas, wordsFont, "SECTION.T", heading, 9.0f, 24.0f, white, 1.0f, true, -1);
        drawTimeRow(canvas, figuresFont, "F", state.sectionRecord, 36.0f, 12.0f, 90.0f, layout.lapGap);
        drawTimeRow(canvas, figuresFont, std::to_string(state.sectionNumber), state.sectionTime, 46.0f, 12.0f, 90.0f,
                    layout.lapGap);
    }
    if ((state.elements & hudSplitBit) && state.splitShown == 1) {
        const float c = w / 2.0f;
        const HudBox plus = measure(figuresFont, "+", hudTimeStyle);
        HudTextStyle signStyle = hudTimeStyle;
        if (plus.height() > 0.0f && plus.width() > 0.0f) {
            const float factor = 7.0f / plus.height();
            signStyle.size *= factor;
            signStyle.stretch *= 7.0f / (factor * plus.width());
        }
        const std::string sign = state.split >= 0 ? "+" : "-";
        const HudBox signBox = measure(figuresFont, sign, signStyle);
        drawTextAligned(canvas, figuresFont, sign, signStyle, c + 114.0f, 92.5f - (signBox.top + signBox.bottom) / 2.0f,
                        white, 1.0f, true, -1);
        const int64_t magnitude = std::min<int64_t>(std::llabs(int64_t(state.split)), INT32_MAX);
        drawTabular(canvas, figuresFont, formatLapTime(int32_t(magnitude)), hudTimeStyle, c + 193.0f, layout.lapGap,
                    96.0f, white);
    }
    if (state.elements & hudEngineBit) {
        float revolutions = float(state.rpm);
        HudState previous;
        if (readHudState(draw.previous, draw.previousSize, previous))
            revolutions += (float(previous.rpm) - float(state.rpm)) * std::clamp(draw.t, 0.0f, 1.0f);
        drawRevCounter(canvas, figuresFont, {w + 274.5f, 191.5f}, revolutions);

        const float a = figuresFont.xh > 0.0f && figuresFont.cap > 0.0f ? figuresFont.xh / figuresFont.cap : 0.8f;
        const HudTextStyle letters{3.0f / a, 0.0f, 0.0f, 1.0f};
        const HudTextStyle thousand{3.0f, 0.0f, 0.0f, 1.0f};
        const float E = w + 306.0f;
        const float xAdvance = advanceOf(figuresFont, "x", letters);
        const float thousandAdvance = advanceOf(figuresFont, "1000", thousand);
        const float x = E - (measure(figuresFont, "rpm", letters).right + thousandAdvance + xAdvance);
        drawText(canvas, figuresFont, "x", letters, x, 200.0f, white, 1.0f, true);
        drawText(canvas, figuresFont, "1000", thousand, x + xAdvance, 200.0f, white, 1.0f, true);
        drawText(canvas, figuresFont, "rpm", letters, x + xAdvance + thousandAdvance, 200.0f, white, 1.0f, true);
        const HudBox mph = drawTextAligned(canvas, figuresFont, "mph", {4.0f / a, 0.0f, 0.0f, 1.0f}, E, 226.0f, white,
                                           1.0f, true, 1);

        char speed[16];
        std::snprintf(speed, sizeof speed, "%03d", int(std::min(milesPerHour(state.speed), 999)));
        drawLcd(canvas, lcdFont, speed, fitDigits(lcdFont, 12.0f, 7.0f, 8.0f), mph.left - 4.0f, 226.0f, 0xF0F0F0,
                0x3C3C42);
        const int gear = int16_t(state.gear);
        const std::string gearText = gear >= 1 && gear <= 9 ? std::to_string(gear) : " ";
        const HudTextStyle gearStyle = fitDigits(lcdFont, 10.0f, 7.0f, 0.0f);
        drawLcd(canvas, lcdFont, gearText, gearStyle, mph.left + measure(lcdFont, "8", gearStyle).width(), 214.0f,
                amber, 0x46341E);
    }
    if (state.elements & hudMapBit) {
        const CourseMap* map = courseMap(state.mapName);
        drawCourseMap(canvas, state, map ? *map : CourseMap());
    }
    return true;
}

} // namespace qv
