// The module's own lines of the title profile: where the game keeps its race numbers, cars,
// course objects, sky and light, and which of its drawing routines draw the world. A line
// marked whole is collected apart and kept only when good; the others keep each value as
// its word is read.

#include <algorithm>
#include <cstdint>

#include "base/number_text.h"
#include "base/yes_no_word.h"
#include "core/directive_values.h"
#include "core/quillore_module.h"
#include "core/scene_parts.h"

namespace qv {

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool readRamAddress(const std::string& value, uint32_t& out)
{
    uint32_t address = 0;
    if (!readHex(value, address) || !inRam(address))
        return false;
    out = address;
    return true;
}

// A decimal number of units, more than 0.
bool readPositiveLong(const std::string& value, int32_t& out)
{
    const long number = leadingLong(value);
    if (number <= 0)
        return false;
    out = clampToInt32(number);
    return true;
}

} // namespace

bool QuilloreModule::readDirective(const std::vector<std::string>& words, std::string& error)
{
    using Reader = void (QuilloreModule::*)(const std::vector<std::string>&, std::string&);
    struct Keyword {
        const char* word;
        Reader reader;
    };
    static const Keyword keywords[] = {
        {"objects", &QuilloreModule::readObjects},
        {"cars", &QuilloreModule::readCars},
        {"world_objects", &QuilloreModule::readWorldObjects},
        {"world_effects", &QuilloreModule::readWorldEffects},
        {"world_figure", &QuilloreModule::readWorldFigure},
        {"world_state", &QuilloreModule::readWorldState},
        {"world_fog", &QuilloreModule::readWorldFog},
        {"world_overlay", &QuilloreModule::readWorldOverlay},
        {"race", &QuilloreModule::readRace},
        {"hud", &QuilloreModule::readHud},
        {"hud_mode", &QuilloreModule::readHudMode},
        {"hud_section", &QuilloreModule::readHudSection},
        {"hud_map", &QuilloreModule::readHudMap},
        {"hud_fonts", &QuilloreModule::readHudFonts},
        {"world_light", &QuilloreModule::readWorldLight},
        {"world_lamps", &QuilloreModule::readWorldLamps},
        {"sky", &QuilloreModule::readSky},
        {"sun", &QuilloreModule::readSun},
        {"light", &QuilloreModule::readLight},
        {"world", &QuilloreModule::readWorld},
        {"world_cut", &QuilloreModule::readWorldCut},
        {"camera", &QuilloreModule::readCameraSource},
        {"camera_rig", &QuilloreModule::readCameraRig},
        {"camera_eyes", &QuilloreModule::readCameraEyes},
        {"world_car", &QuilloreModule::readWorldCar},
        {"world_flyby", &QuilloreModule::readWorldFlyby},
        {"world_intro", &QuilloreModule::readWorldIntro},
        {"world_mirror", &QuilloreModule::readWorldMirror},
        {"world_replay", &QuilloreModule::readWorldReplay},
        {"screens", &QuilloreModule::readScreens},
    };
    if (words.empty())
        return false;
    for (const Keyword& keyword : keywords) {
        if (words[0] == keyword.word) {
            (this->*keyword.reader)(words, error);
            return true;
        }
    }
    return false;
}

void QuilloreModule::readObjects(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() != 2 || !startsWith(words[1], "registry=") || words[1].size() == 9) {
        error = "objects: registry=PATH";
        return;
    }
    modelRegistry = moduleFolder + "/" + words[1].substr(9);
}

void QuilloreModule::readCars(const std::vector<std::string>& words, std::string& error)
{
    CarsSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "bodies")
            return readSmallSet(value, line.bodies);
        if (key == "kept")
            return readSmallSet(value, line.kept);
        if (key == "near")
            return readPositiveLong(value, line.near);
        return readHexField(key, value,
                            {{"list", &line.list},
                             {"count", &line.count},
                             {"slots", &line.slots},
                             {"loader", &line.loader},
                             {"pos", &line.pos},
                             {"plus", &line.plus},
                             {"slot", &line.slot},
                             {"present", &line.present},
                             {"model", &line.model},
                             {"select", &line.select},
                             {"paint", &line.paint}});
    });
    if (!good) {
        error = "cars: list=ADDR count=ADDR slots=ADDR loader=PC pos=OFF [plus=OFF] slot=OFF present=OFF model=OFF "
                "bodies=P,... kept=P,... [near=UNITS] [select=ADDR paint=ADDR]";
        return;
    }
    if (line.list == 0 || line.count == 0 || line.slots == 0 || line.loader == 0 || line.bodies == 0) {
        error = "cars: list, count, slots, loader and bodies are needed";
        return;
    }
    cars = line;
}

void QuilloreModule::readWorldObjects(const std::vector<std::string>& words, std::string& error)
{
    CourseObjectsSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "frames")
            return scanAll(value, "%x,%x", 2, &line.frames[0], &line.frames[1]);
        if (key == "scene")
            return scanAll(value, "%x,%x,%x", 3, &line.scene[0], &line.scene[1], &line.scene[2]);
        return readHexField(key, value,
                            {{"count", &line.count},
                             {"records", &line.records},
                             {"states", &line.states},
                             {"table", &line.table},
                             {"row", &line.row},
                             {"lit", &line.lit},
                             {"light", &line.light},
                             {"colours", &line.colours}});
    });
    if (!good) {
        error = "world_objects: count=ADDR records=ADDR states=ADDR table=ADDR frames=ADDR,ADDR row=ADDR "
                "[lit=ADDR light=ADDR colours=ADDR scene=ADDR,ADDR,ADDR] (hexadecimal)";
        return;
    }
    if (line.count == 0 || line.records == 0 || line.states == 0 || line.table == 0 || line.frames[0] == 0 ||
        line.frames[1] == 0 || line.row == 0) {
        error = "world_objects: count, records, states, table, frames and row are needed";
        return;
    }
    courseObjects = line;
}

void QuilloreModule::readWorldEffects(const std::vector<std::string>& words, std::string& error)
{
    CourseEffectsSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "sprites")
            return readHexItems(value, 3, line.sprites);
        if (key == "sections")
            return readHexItems(value, 3, line.sections);
        if (key == "fireworks_when")
            return readHexItems(value, 3, line.fireworksWhen);
        if (key == "jet")
            return readHexItems(value, 2, line.jet);
        if (key == "car_modes")
            return readHexItems(value, 2, line.carModes);
        return readHexField(key, value,
                            {{"trail", &line.trail},
                             {"ribbon", &line.ribbon},
                             {"frame", &line.frame},
                             {"shift", &line.shift},
                             {"paused", &line.paused},
                             {"fireworks", &line.fireworks},
                             {"car_halo", &line.carHalo},
                             {"car_kind", &line.carKind}});
    });
    if (!good) {
        error = "world_effects: trail=ADDR ribbon=ADDR sprites=ADDR,ADDR,ADDR frame=ADDR shift=ADDR paused=ADDR "
                "sections=ADDR,ADDR,ADDR fireworks=ADDR fireworks_when=ADDR,ADDR,ADDR jet=ADDR,ADDR car_halo=ADDR "
                "car_kind=OFFSET car_modes=ADDR,ADDR (hexadecimal)";
        return;
    }
    if (line.trail == 0 || line.sprites[0] == 0 || line.sprites[1] == 0 || line.sprites[2] == 0 || line.frame == 0 ||
        line.shift == 0) {
        error = "world_effects: trail, sprites, frame and shift are needed";
        return;
    }
    courseEffects = line;
}

void QuilloreModule::readWorldFigure(const std::vector<std::string>& words, std::string& error)
{
    FigureSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "mode")
            return scanAll(value, "%x,%x", 2, &line.modeAddress, &line.modeValue);
        if (key == "second")
            return scanAll(value, "%x,%x", 2, &line.secondOffset, &line.secondAddress);
        if (key == "when")
            return scanAll(value, "%x,%x,%x", 3, &line.whenTable, &line.whenRow, &line.whenValue);
        return readHexField(
            key, value,
            {{"places", &line.places}, {"course", &line.course}, {"record", &line.record}, {"model", &line.model}});
    });
    if (!good) {
        error = "world_figure: places=ADDR course=ADDR record=N model=ADDR mode=ADDR,N "
                "[second=OFF,ADDR when=TABLE,ROW,N] (hexadecimal)";
        return;
    }
    if (line.secondOffset != 0 && (uint64_t(line.record) < uint64_t(line.secondOffset) + 0x40 ||
                                   !inRam(line.secondAddress) || !inRam(line.whenTable) || !inRam(line.whenRow))) {
        error = "world_figure: a second figure's record within the course's, its model slot, and the table and row "
                "it is drawn by (`when`)";
        return;
    }
    if (!inRam(line.places) || !inRam(line.course) || !inRam(line.model) || !inRam(line.modeAddress) ||
        line.record < 0x40) {
        error = "world_figure: places, course, a record of at least 0x40 bytes, model and mode are needed";
        return;
    }
    figure = line;
}

void QuilloreModule::readWorldState(const std::vector<std::string>& words, std::string& error)
{
    WorldState& line = worldState;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "tick" || key == "car_camera") {
            uint32_t& field = key == "tick" ? line.tick : line.carCamera;
            return readHex(value, field) && inRam(field);
        }
        if (key == "lens")
            return scanAll(value, "%f,%f,%f", 3, &line.lensH, &line.lensCx, &line.lensCy) && line.lensH > 0;
        if (key == "canvas")
            return scanAll(value, "%u,%u", 2, &line.canvasWidth, &line.canvasHeight) && line.canvasWidth != 0 &&
                   line.canvasHeight != 0;
        return false;
    });
    if (!good) {
        error = "world_state: tick=ADDR car_camera=ADDR (in RAM) lens=H,CX,CY canvas=W,H";
        return;
    }
    if (line.tick == 0 || line.carCamera == 0 || !(line.lensH > 0) || line.canvasWidth == 0)
        error = "world_state: tick, car_camera, lens and canvas are needed";
}

void QuilloreModule::readWorldFog(const std::vector<std::string>& words, std::string& error)
{
    FogSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "far")
            return readHexItems(value, 3, line.far);
        if (key == "near")
            return readPositiveLong(value, line.near);
        if (key == "near_h")
            return readPositiveLong(value, line.nearH);
        return false;
    });
    if (!good) {
        error = "world_fog: far=R,G,B (addresses, hexadecimal) near=A near_h=H (decimal)";
        return;
    }
    if (!inRam(line.far[0]) || !inRam(line.far[1]) || !inRam(line.far[2]) || line.near < 1 || line.nearH < 1) {
        error = "world_fog: far's three words in RAM, near and near_h, are needed";
        return;
    }
    fog = line;
}

void QuilloreModule::readWorldOverlay(const std::vector<std::string>& words, std::string& error)
{
    OverlayPage pages[3];
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "fades") {
            const std::optional<bool> fades = readYesNoWord(value);
            if (!fades)
                return false;
            overlay.fades = *fades;
            return true;
        }
        static const char* const pageKeys[] = {"hud_page", "kept_page", "card_page"};
        for (int i = 0; i < 3; ++i) {
            if (key != pageKeys[i])
                continue;
            unsigned x = 0;
            unsigned y = 0;
            if (!scanAll(value, "%u,%u", 2, &x, &y) || x > 1023 || y > 511)
                return false;
            pages[i] = {true, uint16_t(x), uint16_t(y)};
            return true;
        }
        return false;
    });
    if (!good) {
        error = "world_overlay: hud_page=X,Y [kept_page=X,Y] [card_page=X,Y] (texture pages in VRAM, decimal) "
                "[fades=on|off]";
        return;
    }
    if (!pages[0].given && !pages[1].given) {
        error = "world_overlay: hud_page or kept_page is needed";
        return;
    }
    overlay.hudPage = pages[0];
    overlay.keptPage = pages[1];
    overlay.cardPage = pages[2];
    overlay.named = true;
}

void QuilloreModule::readRace(const std::vector<std::string>& words, std::string& error)
{
    RaceSource& line = race;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "world" || key == "hud")
            return readSmallSet(value, key == "world" ? line.worldSet : line.hudSet);
        return readHexField(key, value,
                            {{"state", &line.state},
                             {"racing", &line.racing},
                             {"lap", &line.lap},
                             {"lap_ms", &line.lapMs},
                             {"best_ms", &line.bestMs}});
    });
    if (!good) {
        error = "race: state=ADDR racing=N [world=N,...] [hud=N,...] lap=OFF lap_ms=ADDR best_ms=ADDR (hexadecimal)";
        return;
    }
    if (!inRam(line.state) || !inRam(line.lapMs) || !inRam(line.bestMs) || line.lap == 0)
        error = "race: state, lap_ms and best_ms in RAM, and lap, are needed";
}

void QuilloreModule::readHud(const std::vector<std::string>& words, std::string& error)
{
    HudSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "podium")
            return scanAll(value, "%x,%x", 2, &line.podiumTable, &line.podiumIndex);
        if (key == "mode")
            return scanAll(value, "%x,%x", 2, &line.modeAddress, &line.modeValue);
        if (key == "mph_per_unit") {
            line.mphPerUnit = float(leadingDouble(value));
            return line.mphPerUnit > 0;
        }
        return readHexField(key, value,
                            {{"speed", &line.speed},
                             {"gear", &line.gear},
                             {"rpm", &line.rpm},
                             {"place", &line.place},
                             {"laps", &line.laps},
                             {"time_limit", &line.timeLimit},
                             {"clock", &line.clock}});
    });
    if (!good) {
        error = "hud: speed= gear= rpm= place= laps= time_limit= podium=TABLE,INDEX clock= mode=ADDR,N (hexadecimal) "
                "mph_per_unit=K";
        return;
    }
    if (line.speed == 0 || !(line.mphPerUnit > 0)) {
        error = "hud: speed and mph_per_unit are needed";
        return;
    }
    hud = line;
}

void QuilloreModule::readHudMode(const std::vector<std::string>& words, std::string& error)
{
    static const char* const elements[] = {"place", "record", "limit", "map", "engine", "section", "split"};
    int32_t mode = 0;
    uint32_t bits = 0;
    bool good = words.size() >= 3 && readWholeInt32(words[1], 10, mode);
    for (std::size_t i = 2; good && i < words.size(); ++i) {
        const auto found = std::find(std::begin(elements), std::end(elements), words[i]);
        good = found != std::end(elements);
        if (good)
            bits |= 1u << (found - std::begin(elements));
    }
    if (!good) {
        error =
            "hud_mode MODE ELEMENT... (a decimal race mode, a line a mode; elements: place record limit map engine)";
        return;
    }
    hudModes[mode] = bits;
}

void QuilloreModule::readHudSection(const std::vector<std::string>& words, std::string& error)
{
    HudSections line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        uint32_t address = 0;
        return readRamAddress(value, address) && readHexField(key, value,
                                                              {{"index", &line.index},
                                                               {"times", &line.times},
                                                               {"records", &line.records},
                                                               {"countdown", &line.countdown},
                                                               {"crossed", &line.crossed},
                                                               {"crossed_time", &line.crossedTime},
                                                               {"crossed_record", &line.crossedRecord}});
    });
    if (!good) {
        error = "hud_section: index= times= records= countdown= crossed= crossed_time= crossed_record= (addresses in "
                "RAM, hexadecimal)";
        return;
    }
    if (line.index == 0 || line.times == 0 || line.records == 0 || line.countdown == 0 || line.crossed == 0 ||
        line.crossedTime == 0 || line.crossedRecord == 0) {
        error = "hud_section: every word is needed";
        return;
    }
    hudSections = line;
}

void QuilloreModule::readHudMap(const std::vector<std::string>& words, std::string& error)
{
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "dots")
            return scanAll(value, "%x,%x", 2, &hudMap.dotOffset, &hudMap.dotMask);
        if (key == "pos")
            return scanAll(value, "%x,%x", 2, &hudMap.positionOffsets[0], &hudMap.positionOffsets[1]);
        return false;
    });
    if (!good)
        error = "hud_map: dots=OFF,MASK pos=OFF,OFF (hexadecimal)";
}

void QuilloreModule::readHudFonts(const std::vector<std::string>& words, std::string& error)
{
    // A word without "=" or of another key gets the usage; a font that does not load its reason.
    std::string reason = "hud_fonts: figures=FILE words=FILE lcd=FILE";
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        HudFont* font = key == "figures" ? &figuresFont
                        : key == "words" ? &wordsFont
                        : key == "lcd"   ? &lcdFont
                                         : nullptr;
        if (!font)
            return false;
        std::string loadReason;
        if (font->load(moduleFolder + "/" + value, loadReason))
            return true;
        reason = "hud_fonts: " + loadReason;
        return false;
    });
    if (!good)
        error = reason;
}

void QuilloreModule::readWorldLight(const std::vector<std::string>& words, std::string& error)
{
    WorldLightSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        return readHexField(key, value,
                            {{"zones", &line.zones},
                             {"zone_table", &line.zoneTable},
                             {"zone_count", &line.zoneCount},
                             {"course_end", &line.courseEnd},
                             {"sections", &line.sections},
                             {"levels", &line.levels},
                             {"level_row", &line.levelRow},
                             {"track", &line.track},
                             {"across", &line.across},
                             {"along", &line.along},
                             {"squares", &line.squares},
                             {"op", &line.op}});
    });
    if (!good) {
        error = "world_light: zones= zone_table= zone_count= course_end= sections= levels= level_row= track= across= "
                "along= squares= op= (hexadecimal)";
        return;
    }
    if (uint64_t(line.track) + 4 > 0x200 || uint64_t(line.across) + 2 > 0x200 || uint64_t(line.along) + 2 > 0x200) {
        error = "world_light: an offset past the record's first 0x200 bytes, which are what is read";
        return;
    }
    if (!inRam(line.zones) || !inRam(line.courseEnd) || !inRam(line.sections) || !inRam(line.levels) ||
        !inRam(line.levelRow) || line.track == 0) {
        error = "world_light: zones, course_end, sections, levels and level_row in RAM, and track, are needed";
        return;
    }
    worldLight = line;
}

void QuilloreModule::readWorldLamps(const std::vector<std::string>& words, std::string& error)
{
    LampsSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "jet")
            return line.jetGiven = readHexItems(value, 3, line.jet);
        if (key == "glow")
            return line.glowGiven = readHex(value, line.glow);
        return readHexField(key, value,
                            {{"state", &line.state},
                             {"record", &line.record},
                             {"index", &line.index},
                             {"index_base", &line.indexBase},
                             {"tail", &line.tail},
                             {"brake", &line.brake},
                             {"night", &line.night},
                             {"flare", &line.flare},
                             {"ring", &line.ring},
                             {"mirror", &line.mirror}});
    });
    if (!good) {
        error = "world_lamps: state= record= index= index_base= tail= brake= night= [flare= ring=] [mirror=] "
                "[jet=MODEL,BRIGHT,SPARKS glow=OFF] (hexadecimal)";
        return;
    }
    // The bytes a car's record must hold for every offset the line names.
    uint64_t size = std::max({uint64_t(line.tail) + 4, uint64_t(line.brake) + 4, uint64_t(line.flare) + 4});
    if (line.ring != 0)
        size = std::max(size, uint64_t(line.ring) + 40);
    if (line.jetGiven)
        size = std::max(size, uint64_t(std::max({line.jet[0], line.jet[1], line.jet[2]})) + 4);
    if (line.glowGiven)
        size = std::max(size, uint64_t(line.glow) + 4);
    const bool sized = line.record != 0 && line.record >= size &&
                       (line.mirror == 0 || line.record >= size + line.mirror);
    if (!inRam(line.state) || !sized || uint64_t(line.index) + 2 > 0x200 || !inRam(line.indexBase) ||
        !inRam(line.night)) {
        error = "world_lamps: state, index_base and night in RAM, a record's size, and offsets within the car's "
                "record and the state's";
        return;
    }
    lamps = line;
}

void QuilloreModule::readSky(const std::vector<std::string>& words, std::string& error)
{
    // A word without "=" or of another key gets the usage; a bad address its key's text.
    std::string reason = "sky: dome=ADDR fade=ADDR metres_per_unit=M";
    const auto refuse = [&](const char* text) {
        reason = text;
        return false;
    };
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "dome")
            return readRamAddress(value, sky.dome) || refuse("sky: dome=ADDR, in RAM");
        if (key == "fade")
            return readHex(value, sky.fade) || refuse("sky: fade=ADDR");
        if (key == "metres_per_unit") {
            sky.metresPerUnit = float(leadingDouble(value));
            return true;
        }
        return false;
    });
    if (!good)
        error = reason;
    else if (sky.dome == 0)
        error = "sky: dome=ADDR";
}

void QuilloreModule::readSun(const std::vector<std::string>& words, std::string& error)
{
    if (words.size() != 2 || !startsWith(words[1], "lights=") || !readRamAddress(words[1].substr(7), sunLights))
        error = "sun: lights=ADDR, in RAM";
}

void QuilloreModule::readLight(const std::vector<std::string>& words, std::string& error)
{
    std::vector<uint32_t> codes;
    if (words.size() != 3 || words[1] != "rgbc=primitive" || !startsWith(words[2], "ops=") ||
        !readHexList(words[2].substr(4), codes)) {
        error = "light: rgbc=primitive ops=OP,... (hexadecimal command codes)";
        return;
    }
    for (uint32_t code : codes) {
        if (code > 0x3F) {
            error = "light: an op is a GTE command code, 00-3F";
            return;
        }
        gteCommands |= uint64_t(1) << code;
    }
}

void QuilloreModule::readWorld(const std::vector<std::string>& words, std::string& error)
{
    uint8_t part = 0;
    if (words.size() != 3 || !startsWith(words[2], "writer=") || !partFromName(words[1], PartGroup::any, part)) {
        error = "world: CLASS writer=START-END";
        return;
    }
    const std::string range = words[2].substr(7);
    const std::size_t dash = range.find('-');
    uint32_t start = 0;
    uint32_t end = 0;
    if (dash == std::string::npos || !readHex(range.substr(0, dash), start) || !readHex(range.substr(dash + 1), end) ||
        start >= end) {
        error = "world: writer=START-END, hexadecimal, END excluded";
        return;
    }
    const uint8_t group = partGroup(part);
    if (group != uint8_t(PartGroup::sky) && group != uint8_t(PartGroup::terrain)) {
        error = "world: " + words[1] + " is not a class of the world's (the ground's or the sky's)";
        return;
    }
    routines.push_back({part, start, end});
}

void QuilloreModule::readWorldCut(const std::vector<std::string>& words, std::string& error)
{
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "move")
            cut.move = leadingDouble(value);
        else if (key == "turn")
            cut.turn = leadingDouble(value);
        else
            return false;
        return true;
    });
    if (!good)
        error = "world_cut: move=METRES turn=DEGREES";
    else if (!(cut.move > 0) || !(cut.turn > 0))
        error = "world_cut: move=METRES turn=DEGREES, both more than 0";
}

} // namespace qv
