#include "world/stage/stage_lines.h"

#include "world/stage/sprite_centres.h"
#include "world/stage/stage_args.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

// One number of a line's form: 'r' a real, 'i' a signed and 'u' an unsigned integer.
struct Value {
    double real = 0.0;
    int64_t whole = 0;

    uint8_t byte() const { return uint8_t(whole); }
    uint16_t u16() const { return uint16_t(whole); }
    int16_t i16() const { return int16_t(whole); }
    int32_t i32() const { return int32_t(whole); }
    float f() const { return float(real); }
};

// Every number of the form, or false with nothing read.
bool readForm(std::string_view arguments, std::string_view form, Value* out)
{
    StageArgs args(arguments);
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == 'r') {
            if (!args.real(out[i].real))
                return false;
        } else if (form[i] == 'i') {
            int32_t v = 0;
            if (!args.integer(v))
                return false;
            out[i].whole = v;
        } else {
            uint32_t v = 0;
            if (!args.number(v))
                return false;
            out[i].whole = v;
        }
    }
    return true;
}

uint8_t clampByte(int64_t v)
{
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

void readRoll(std::string_view arguments, SunRecord& record, uint32_t& ruleBits)
{
    StageArgs args(arguments);
    int32_t turn = 0;
    if (!args.integer(turn))
        return;
    record.turn = turn;
    record.heldRanges.clear();
    for (;;) {
        int32_t low = 0, high = 0;
        if (!args.integer(low) || !args.take('-') || !args.integer(high))
            break;
        record.heldRanges.emplace_back(low, high);
    }
    ruleBits |= sunRuleRoll;
}

} // namespace

void readSkyLine(std::string_view directive, std::string_view arguments, StageFrame& frame)
{
    if (!startsWith(directive, "sky_"))
        return;
    SkyRecord& sky = frame.sky;
    Value v[18];
    bool stored = true;
    if (directive == "sky_mask") {
        if (readForm(arguments, "i", v)) {
            frame.skyMaskStated = true;
            frame.skyMaskRaised = v[0].whole != 0;
        }
        return;
    }
    if (directive == "sky_name") {
        sky.name = trimText(arguments);
    } else if (directive == "sky_hash") {
        uint64_t hash = 0;
        StageArgs args(arguments);
        sky.hash = args.number64(hash) ? hash : 0;
    } else if (directive == "sky_shape") {
        sky.shape = startsWith(trimText(arguments), "dome") ? SkyRecord::Shape::dome : SkyRecord::Shape::layers;
    } else if (directive == "sky_zenith" && (stored = readForm(arguments, "uuu", v))) {
        for (int c = 0; c < 3; ++c)
            sky.zenith[c] = v[c].byte();
    } else if (directive == "sky_ground" && (stored = readForm(arguments, "uuu", v))) {
        for (int c = 0; c < 3; ++c)
            sky.ground[c] = v[c].byte();
        sky.hasGround = true;
    } else if (directive == "sky_layer" && (stored = readForm(arguments, "rrruuuuuuii", v))) {
        SkyRecord::Layer layer;
        layer.height = v[0].f();
        layer.distance = v[1].f();
        layer.radius = v[2].f();
        for (int c = 0; c < 3; ++c) {
            layer.towardSun[c] = v[3 + c].byte();
            layer.awayFromSun[c] = v[6 + c].byte();
        }
        layer.turns = v[9].whole != 0;
        layer.glows = v[10].whole != 0;
        sky.layers.push_back(layer);
    } else if (directive == "sky_glow" && (stored = readForm(arguments, "rrr", v))) {
        for (int c = 0; c < 3; ++c)
            sky.glow[c] = v[c].f();
    } else if (directive == "sky_sun" && (stored = readForm(arguments, "rri", v))) {
        sky.sunAt[0] = v[0].f();
        sky.sunAt[1] = v[1].f();
        sky.sunDrawn = v[2].whole != 0;
    } else if (directive == "sky_zenith_at" && (stored = readForm(arguments, "ruuu", v))) {
        SkyRecord::ZenithSample sample;
        sample.height = v[0].f();
        for (int c = 0; c < 3; ++c)
            sample.colour[c] = v[1 + c].byte();
        sky.zenithAt.push_back(sample);
    } else if (directive == "sky_haze_at" && (stored = readForm(arguments, "rrr", v))) {
        sky.hazeAt.push_back({v[0].f(), v[1].f(), v[2].f()});
    } else if (directive == "sky_metres_per_unit" && (stored = readForm(arguments, "r", v))) {
        sky.metresPerUnit = v[0].f();
    } else if (directive == "sky_dome_fade" && (stored = readForm(arguments, "r", v))) {
        sky.domeFade = std::clamp(v[0].f(), 0.0f, 1.0f);
    } else if (directive == "sky_dome" && (stored = readForm(arguments, "rrruuurrruuurrruuu", v))) {
        for (int corner = 0; corner < 3; ++corner) {
            SkyRecord::DomeCorner c;
            for (int i = 0; i < 3; ++i) {
                c.direction[i] = v[corner * 6 + i].f();
                c.colour[i] = clampByte(v[corner * 6 + 3 + i].whole);
            }
            sky.domeCorners.push_back(c);
        }
    } else {
        return;
    }
    if (stored)
        frame.hasSky = true;
}

bool readSpriteProfileLine(std::string_view prefix, std::string_view directive, std::string_view arguments,
                           SunProfile& profile, bool& seen)
{
    if (directive.size() <= prefix.size() || !startsWith(directive, prefix) || directive[prefix.size()] != '_')
        return false;
    const std::string_view suffix = directive.substr(prefix.size() + 1);
    Value v[8];
    if (suffix == "where" && readForm(arguments, "uuuuuuuu", v)) {
        for (int i = 0; i < 8; ++i)
            profile.where[i] = v[i].u16();
        seen = true;
    } else if (suffix == "centre") {
        const std::string name = trimText(arguments);
        const SpriteCentre* centre = spriteCentreNamed(name);
        profile.centre = centre ? centre->name : "a centre this build does not name";
        profile.centreAt[0] = centre ? centre->at[0] : 0.0f;
        profile.centreAt[1] = centre ? centre->at[1] : 0.0f;
        seen = true;
    } else if (suffix == "fit" && readForm(arguments, "rrr", v)) {
        for (int i = 0; i < 3; ++i)
            profile.fit[i] = v[i].f();
        seen = true;
    } else if (suffix == "quality" && readForm(arguments, "rruu", v)) {
        profile.quality[0] = v[0].f();
        profile.quality[1] = v[1].f();
        profile.qualityCounts[0] = uint32_t(v[2].whole);
        profile.qualityCounts[1] = uint32_t(v[3].whole);
        seen = true;
    } else if (suffix == "texels" && readForm(arguments, "uuuii", v)) {
        profile.texels = uint32_t(v[0].whole);
        profile.lit = uint32_t(v[1].whole);
        profile.opaque = uint32_t(v[2].whole);
        profile.ok = v[3].whole != 0;
        profile.whyNot = v[4].whole >= 0 && v[4].whole <= 7 ? uint8_t(v[4].whole) : 6;
        seen = true;
    } else if (suffix == "pt" && readForm(arguments, "irrrrr", v)) {
        if (v[0].whole >= 0 && v[0].whole < SunProfile::pointCount) {
            SunProfile::Point& p = profile.points[v[0].whole];
            p = {v[1].f(), v[2].f(), v[3].f(), v[4].f(), v[5].f()};
            seen = true;
        }
    } else if (suffix == "outline" && readForm(arguments, "uur", v)) {
        if (v[0].whole <= 4 && v[1].whole <= SunProfile::levelCount) {
            profile.outlineSpan = v[0].byte();
            profile.outlineLevels = v[1].byte();
            profile.outlineRoundness = v[2].f();
            seen = true;
        }
    } else if (suffix == "level" && readForm(arguments, "i", v)) {
        if (v[0].whole < 0 || v[0].whole >= SunProfile::levelCount)
            return true;
        StageArgs args(arguments);
        int32_t index = 0;
        (void)args.integer(index);
        float values[1 + SunProfile::levelSamples];
        for (float& value : values) {
            if (!args.real(value)) {
                profile.outlineSpan = 0;
                seen = true;
                return true;
            }
        }
        SunProfile::Level& level = profile.levels[index];
        level.value = values[0];
        std::copy(values + 1, values + 1 + SunProfile::levelSamples, level.samples);
        seen = true;
    }
    return true;
}

bool readSunRecordLine(std::string_view directive, std::string_view arguments, StageFrame& frame, uint32_t& ruleBits)
{
    constexpr std::string_view sprite = "sun_sprite";
    if (directive.size() > sprite.size() && startsWith(directive, sprite) && directive[10] >= '0' &&
        directive[10] <= '9') {
        size_t end = 10;
        uint64_t number = 0;
        while (end < directive.size() && directive[end] >= '0' && directive[end] <= '9') {
            number = std::min<uint64_t>(number * 10 + uint64_t(directive[end] - '0'), 1000);
            ++end;
        }
        if (number >= 64)
            return true;
        if (frame.sunRecordProfiles.size() < number + 1)
            frame.sunRecordProfiles.resize(number + 1);
        bool seen = false;
        return readSpriteProfileLine(directive.substr(0, end), directive, arguments, frame.sunRecordProfiles[number],
                                     seen);
    }
    if (!startsWith(directive, "sun_record_"))
        return false;
    SunRecord& r = frame.sunRecord;
    Value v[25];
    if (directive == "sun_record_light") {
        if (readForm(arguments, "iiiiiiiiiiiiiii", v)) {
            for (int i = 0; i < 3; ++i)
                r.lightVector[i] = v[i].i16();
            for (int i = 0; i < 12; ++i)
                r.discCorners[i / 3][i % 3] = v[3 + i].i16();
            r.hasLight = true;
        }
    } else if (directive == "sun_record_word") {
        if (readForm(arguments, "iuu", v)) {
            r.drawsDisc = v[0].whole != 0;
            r.afterGrey = v[1].byte();
            r.measuredAtH = v[2].u16();
        }
    } else if (directive == "sun_record_window") {
        if (readForm(arguments, "iii", v)) {
            r.windowA = v[0].i32();
            r.windowB = v[1].i32();
            r.span = v[2].i32();
            ruleBits |= sunRuleWindow;
        }
    } else if (directive == "sun_record_disc") {
        if (readForm(arguments, "uuuuuuu", v)) {
            r.discU0 = v[0].byte();
            r.discV0 = v[1].byte();
            r.discU1 = v[2].byte();
            r.discV1 = v[3].byte();
            r.discPalette = v[4].u16();
            r.discPage = v[5].u16();
            r.discGrey = v[6].byte();
            ruleBits |= sunRuleDisc;
        }
    } else if (directive == "sun_record_glow") {
        if (readForm(arguments, "uuuuuuiiiiiii", v)) {
            r.glowU0 = v[0].byte();
            r.glowV0 = v[1].byte();
            r.glowU1 = v[2].byte();
            r.glowV1 = v[3].byte();
            r.glowPalette = v[4].u16();
            r.glowPage = v[5].u16();
            int32_t* numbers[] = {&r.glowFrom,  &r.glowShift, &r.glowSide,   &r.glowGrey,
                                  &r.glowTurnX, &r.glowTurnY, &r.glowQuarter};
            for (int i = 0; i < 7; ++i)
                *numbers[i] = v[6 + i].i32();
            ruleBits |= sunRuleGlow;
        }
    } else if (directive == "sun_record_chain") {
        if (readForm(arguments, "uiiiiiiiiuuuuuuuu", v)) {
            r.chainPage = v[0].u16();
            int32_t* numbers[] = {&r.foldAt,          &r.foldA,     &r.foldB,    &r.brightnessAt,
                                  &r.brightnessShift, &r.chainBase, &r.chainCap, &r.chainRandom};
            for (int i = 0; i < 8; ++i)
                *numbers[i] = v[1 + i].i32();
            uint8_t* bytes[] = {&r.quadrantU, &r.quadrantV, &r.quadrantStride, &r.quadrantSize,
                                &r.spriteU,   &r.spriteV,   &r.spriteStride,   &r.spriteSize};
            for (int i = 0; i < 8; ++i)
                *bytes[i] = v[9 + i].byte();
            ruleBits |= sunRuleChain;
        }
    } else if (directive == "sun_record_element") {
        if (readForm(arguments, "uuuii", v))
            r.elements.push_back({v[0].byte(), v[1].byte(), v[2].u16(), v[3].i16(), v[4].i16()});
    } else if (directive == "sun_record_grey") {
        if (readForm(arguments, "iiiiiiiu", v)) {
            r.greyFrom = v[0].i32();
            r.greyMul = v[1].i32();
            r.greyShift = v[2].i32();
            for (int i = 0; i < 4; ++i)
                r.greyRect[i] = v[3 + i].i16();
            r.greyPage = v[7].u16();
            ruleBits |= sunRuleGrey;
        }
    } else if (directive == "sun_record_sky") {
        if (readForm(arguments, "i", v)) {
            r.skyMul = v[0].i32();
            ruleBits |= sunRuleSky;
        }
    } else if (directive == "sun_record_glare") {
        if (readForm(arguments, "iiiiiiiiiiiiiiiiiiiuuuuii", v)) {
            for (int i = 0; i < 19; ++i)
                r.glare[i] = v[i].i32();
            for (int i = 0; i < 3; ++i)
                r.rim[i] = v[19 + i].byte();
            r.glarePage = v[22].u16();
            r.maskTest = v[23].whole != 0;
            r.countsPerSecond = v[24].i32();
            ruleBits |= sunRuleGlare;
        }
    } else if (directive == "sun_record_roll") {
        readRoll(arguments, r, ruleBits);
    } else if (directive == "sun_record_glare_base") {
        if (readForm(arguments, "iuuu", v)) {
            r.glareBase = true;
            r.hubColourKnown = v[0].whole != 0;
            for (int i = 0; i < 3; ++i)
                r.hubColour[i] = v[1 + i].byte();
        }
    }
    return true;
}

} // namespace qv
