// The module's lines about the game's camera and car pose, its camera rig, the screens that
// show the world, and how its fly-by, intro, mirror and replay are kept; and the game's own
// camera read through the camera line.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/number_text.h"
#include "core/directive_values.h"
#include "core/game_camera.h"
#include "core/quillore_module.h"
#include "cpu/bus.h"

namespace qv {

namespace {

// Two hexadecimal values split at the first separator, both there.
bool readHexPair(const std::string& value, char separator, uint32_t& first, uint32_t& second)
{
    const std::size_t at = value.find(separator);
    return at != std::string::npos && readHex(value.substr(0, at), first) && readHex(value.substr(at + 1), second);
}

// A word of the game's: an address in RAM and a multiple of 4.
bool readWordAddress(const std::string& value, uint32_t& out)
{
    uint32_t address = 0;
    if (!readHex(value, address) || !inRam(address) || address % 4 != 0)
        return false;
    out = address;
    return true;
}

} // namespace

void QuilloreModule::readCameraSource(const std::vector<std::string>& words, std::string& error)
{
    // A word without "=" or of another key gets the usage; a bad value its key's text.
    std::string reason = "camera: rot=ADDR pos=ADDR [pos_offset=X,Y,Z] [pos_scale=S]";
    const auto refuse = [&](const char* text) {
        reason = text;
        return false;
    };
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "rot")
            return readHex(value, camera.rotation) || refuse("camera: rot=ADDR (hexadecimal)");
        if (key == "pos")
            return readHex(value, camera.position) || refuse("camera: pos=ADDR (hexadecimal)");
        if (key == "pos_offset") {
            double offset[3] = {};
            if (!scanAll(value, "%lf,%lf,%lf", 3, &offset[0], &offset[1], &offset[2]))
                return refuse("camera: pos_offset=X,Y,Z");
            std::memcpy(camera.positionOffset, offset, sizeof offset);
            return true;
        }
        if (key == "pos_scale") {
            camera.positionScale = leadingDouble(value);
            if (camera.positionScale > 0)
                return true;
            camera.positionScale = 1.0;
            return refuse("camera: pos_scale=S, positive");
        }
        return false;
    });
    if (!good)
        error = reason;
}

void QuilloreModule::readCameraRig(const std::vector<std::string>& words, std::string& error)
{
    // The eyes given by a camera_eyes line stay.
    CameraRig line;
    line.eyes = rig.eyes;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "view")
            return readHexPair(value, ':', line.viewOffset, line.viewBit);
        if (key == "eye_less")
            return readHexPair(value, ',', line.eyeLessX, line.eyeLessZ);
        return readHexField(key, value,
                            {{"car", &line.car},
                             {"place", &line.place},
                             {"angles", &line.angles},
                             {"atan", &line.atan},
                             {"pitch", &line.pitch},
                             {"yaw", &line.yaw},
                             {"roll", &line.roll},
                             {"body_pitch", &line.bodyPitch},
                             {"body_roll", &line.bodyRoll},
                             {"roll_shake", &line.rollShake},
                             {"wheels", &line.wheels},
                             {"wheelbase", &line.wheelbase},
                             {"track", &line.track},
                             {"roll_div", &line.rollDiv},
                             {"chase_roll", &line.chaseRoll},
                             {"crawl", &line.crawl}});
    });
    if (!good) {
        error = "camera_rig: car= place= view=OFF:BIT pitch= yaw= roll= body_pitch= body_roll= roll_shake= wheels= "
                "wheelbase= track= roll_div= angles= atan= [eye_less=X,Z] (hexadecimal)";
        return;
    }
    if (line.car == 0 || line.place == 0 || line.angles == 0 || line.atan == 0 || line.viewBit == 0 ||
        line.wheels == 0 || line.wheelbase == 0 || line.track == 0 || line.chaseRoll == 0 || line.crawl == 0 ||
        !inRam(line.car) || !inRam(line.atan)) {
        error = "camera_rig: car, place, view, wheels, wheelbase, track, chase_roll, crawl, angles and atan are "
                "needed, car and atan in RAM";
        return;
    }
    rig = line;
}

void QuilloreModule::readCameraEyes(const std::vector<std::string>& words, std::string& error)
{
    CameraEyes line;
    uint32_t given = 0;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "chase" || key == "car") {
            double* eye = key == "chase" ? line.chase : line.car;
            given |= key == "chase" ? 1u : 2u;
            return scanAll(value, "%lf,%lf,%lf", 3, &eye[0], &eye[1], &eye[2]);
        }
        static const char* const crawlKeys[] = {"crawl_below", "chase_crawl", "car_crawl"};
        int32_t* const crawls[] = {&line.crawlBelow, &line.chaseCrawl, &line.carCrawl};
        for (int i = 0; i < 3; ++i) {
            if (key == crawlKeys[i]) {
                given |= 4u << i;
                return readWholeInt32(value, 10, *crawls[i]);
            }
        }
        return false;
    });
    if (!good || given != 0x1F) {
        error = "camera_eyes: chase=X,Y,Z car=X,Y,Z crawl_below=N chase_crawl=N car_crawl=N (the camera's units, "
                "decimal)";
        return;
    }
    line.given = true;
    rig.eyes = line;
}

void QuilloreModule::readWorldCar(const std::vector<std::string>& words, std::string& error)
{
    CarPose line;
    bool nodesGiven = false;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "nodes") {
            std::string names[4];
            std::size_t start = 0;
            for (int i = 0; i < 4; ++i) {
                const std::size_t comma = value.find(',', start);
                if ((i < 3) != (comma != std::string::npos))
                    return false;
                names[i] = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (names[i].empty())
                    return false;
                start = comma + 1;
            }
            for (int i = 0; i < 4; ++i)
                line.nodes[i] = names[i];
            nodesGiven = true;
            return true;
        }
        return readHexField(key, value,
                            {{"place", &line.place},
                             {"offset", &line.offset},
                             {"body", &line.body},
                             {"pitch", &line.pitch},
                             {"yaw", &line.yaw},
                             {"roll", &line.roll},
                             {"body_pitch", &line.bodyPitch},
                             {"body_roll", &line.bodyRoll},
                             {"steer", &line.steer},
                             {"spin", &line.spin},
                             {"rear_axis", &line.rearAxis},
                             {"pair_clut", &line.pairClut},
                             {"heights", &line.heights},
                             {"road", &line.road},
                             {"air", &line.air},
                             {"wheelbase", &line.wheelbase},
                             {"track", &line.track},
                             {"sprung_pitch", &line.sprungPitch},
                             {"sprung_roll", &line.sprungRoll}});
    });
    if (!good) {
        error = "world_car: place= offset= body= pitch= yaw= roll= body_pitch= body_roll= steer= spin= rear_axis= "
                "pair_clut= [heights= road= air= wheelbase= track= sprung_pitch= sprung_roll=] (hexadecimal) "
                "nodes=BODY,REAR,FRONT_LEFT,FRONT_RIGHT";
        return;
    }
    if (line.place == 0 || line.body == 0 || line.yaw == 0 || line.steer == 0 || line.spin == 0 || !nodesGiven) {
        error = "world_car: place, body, yaw, steer, spin and the four nodes are needed";
        return;
    }
    const auto within = [](uint32_t offset, uint32_t size) { return uint64_t(offset) + size <= 0x200; };
    bool inside = within(line.place, 12) && within(line.offset, 12) && within(line.body, 12);
    for (uint32_t offset : {line.pitch, line.yaw, line.roll, line.bodyPitch, line.bodyRoll, line.steer, line.spin})
        inside = inside && within(offset, 4);
    if (!inside) {
        error = "world_car: an offset past the record's first bytes, which are what is read";
        return;
    }
    const uint32_t grounding[] = {line.heights, line.road,        line.air,       line.wheelbase,
                                  line.track,   line.sprungPitch, line.sprungRoll};
    const int givenCount = int(
        std::count_if(std::begin(grounding), std::end(grounding), [](uint32_t offset) { return offset != 0; }));
    if (givenCount != 0 && givenCount != 7) {
        error = "world_car: heights, road, air, wheelbase, track, sprung_pitch and sprung_roll go together";
        return;
    }
    if (givenCount == 7 &&
        !(within(line.heights, 52) && within(line.road, 4) && within(line.air, 8) && within(line.wheelbase, 2) &&
          within(line.track, 2) && within(line.sprungPitch, 2) && within(line.sprungRoll, 2))) {
        error = "world_car: a grounding word past the record's first bytes, which are what is read";
        return;
    }
    worldCar = line;
}

void QuilloreModule::readWorldFlyby(const std::vector<std::string>& words, std::string& error)
{
    FlybySource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "mode")
            return readWordAddress(value, line.mode);
        if (key == "lens")
            return readWordAddress(value, line.lens);
        if (key == "shot")
            return readWordAddress(value, line.shot);
        if (key == "modes")
            return readSmallSet(value, line.modes, LargeValue::refused);
        if (key == "figures")
            return readSmallSet(value, line.figures, LargeValue::refused);
        if (key == "screens")
            return readScreenList(value, line.screens);
        return false;
    });
    if (!good) {
        error = "world_flyby: mode=ADDR modes=N,... lens=ADDR shot=ADDR (words) screens=G/E,... [figures=N,...] "
                "(hexadecimal)";
        return;
    }
    if (line.mode == 0 || line.lens == 0 || line.shot == 0 || line.modes == 0 || line.screens.empty()) {
        error = "world_flyby: mode, modes, lens, shot and screens are needed";
        return;
    }
    if ((line.figures & ~line.modes) != 0) {
        error = "world_flyby: figures names a value modes does not";
        return;
    }
    flyby = line;
}

void QuilloreModule::readWorldIntro(const std::vector<std::string>& words, std::string& error)
{
    IntroSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "step")
            return readHex(value, line.step) && line.step % 4 == 0;
        if (key == "screens")
            return readScreenList(value, line.screens);
        return readHexField(key, value, {{"from", &line.from}, {"steps", &line.steps}});
    });
    if (!good) {
        error = "world_intro: step=ADDR (a word) [from=N] steps=N screens=G/E,... (hexadecimal)";
        return;
    }
    if (line.step == 0 || line.steps == 0 || line.screens.empty()) {
        error = "world_intro: step, steps and screens are needed";
        return;
    }
    if (line.from >= line.steps) {
        error = "world_intro: from must be below steps";
        return;
    }
    intro = line;
}

void QuilloreModule::readWorldMirror(const std::vector<std::string>& words, std::string& error)
{
    MirrorSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "scale")
            return scanAll(value, "%f", 1, &line.scale) && line.scale > 0;
        if (key == "lens")
            return scanAll(value, "%f,%f,%f", 3, &line.lens[0], &line.lens[1], &line.lens[2]);
        if (key == "view" || key == "backing") {
            float* box = key == "view" ? line.view : line.backing;
            return scanAll(value, "%f,%f,%f,%f", 4, &box[0], &box[1], &box[2], &box[3]);
        }
        if (key == "colour") {
            unsigned colour[3] = {};
            if (!scanAll(value, "%u,%u,%u", 3, &colour[0], &colour[1], &colour[2]) || colour[0] > 255 ||
                colour[1] > 255 || colour[2] > 255)
                return false;
            for (int i = 0; i < 3; ++i)
                line.colour[i] = uint8_t(colour[i]);
            return true;
        }
        return readHexField(key, value,
                            {{"on", &line.on},
                             {"may", &line.may},
                             {"off", &line.off},
                             {"mode", &line.mode},
                             {"slide", &line.slide},
                             {"turn", &line.turn}});
    });
    if (!good) {
        error = "world_mirror: on=ADDR may=ADDR off=ADDR mode=ADDR slide=ADDR lens=H,CX,CY view=X0,Y0,X1,Y1 "
                "backing=X0,Y0,X1,Y1 colour=R,G,B [turn=N] [scale=S]";
        return;
    }
    if (!inRam(line.on) || !inRam(line.may) || !inRam(line.off) || !inRam(line.mode) || !inRam(line.slide) ||
        !(line.lens[0] > 0) || !(line.view[2] > line.view[0]) || !(line.view[3] > line.view[1])) {
        error = "world_mirror: the five words in RAM, a lens, and a window with an area are needed";
        return;
    }
    mirror = line;
}

void QuilloreModule::readWorldReplay(const std::vector<std::string>& words, std::string& error)
{
    ReplaySource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        return readHexField(key, value,
                            {{"table", &line.table},
                             {"course_end", &line.courseEnd},
                             {"track", &line.track},
                             {"record", &line.record},
                             {"kind", &line.kind},
                             {"section", &line.section},
                             {"lens", &line.lens},
                             {"zoom", &line.zoom},
                             {"distance", &line.distance}});
    });
    if (!good) {
        error = "world_replay: table=ADDR course_end=ADDR track=OFF record=N kind=OFF section=OFF lens=OFF [zoom=K "
                "distance=ADDR] (hexadecimal)";
        return;
    }
    const uint64_t record = line.record;
    if (!inRam(line.table) || !inRam(line.courseEnd) || line.track == 0 || line.record == 0 || line.kind == 0 ||
        line.section == 0 || line.lens == 0 || record < uint64_t(line.lens) + 4 ||
        record < uint64_t(line.section) + 2 || record < uint64_t(line.kind) + 2) {
        error = "world_replay: table and course_end in RAM, track, and a record's size and the offsets of its kind, "
                "section and lens within it";
        return;
    }
    replay = line;
}

void QuilloreModule::readScreens(const std::vector<std::string>& words, std::string& error)
{
    ScreensSource line;
    const bool good = readKeyWords(words, [&](const std::string& key, const std::string& value) {
        if (key == "group" || key == "entry") {
            uint32_t& field = key == "group" ? line.group : line.entry;
            return readHex(value, field) && field % 2 == 0;
        }
        if (key == "world")
            return readScreenList(value, line.world);
        if (key == "hud")
            return readScreenList(value, line.hud);
        if (key == "course")
            return readScreenList(value, line.course);
        return false;
    });
    if (!good) {
        error = "screens: group=ADDR entry=ADDR (halfwords) world=G/E,... [hud=G/E,...] [course=G/E,...] "
                "(hexadecimal)";
        return;
    }
    if (line.group == 0 || line.entry == 0 || line.world.empty()) {
        error = "screens: group, entry and world are needed";
        return;
    }
    screens = line;
}

bool QuilloreModule::gameCamera(const Bus& memory, WorldCameraAnswer& answer)
{
    if (camera.rotation == 0 || camera.position == 0)
        return false;
    uint8_t rotationBytes[20];
    int32_t position[3];
    if (!memory.copyOut(camera.rotation, rotationBytes, sizeof rotationBytes) ||
        !memory.copyOut(camera.position, position, sizeof position))
        return false;
    int16_t raw[9];
    std::memcpy(raw, rotationBytes, sizeof raw);
    float rows[3][3];
    for (int row = 0; row < 3; ++row) {
        float sum = 0.0f;
        for (int column = 0; column < 3; ++column)
            sum += float(raw[row * 3 + column]) * float(raw[row * 3 + column]);
        const float length = std::sqrt(sum);
        // A row shorter than a quarter of one in 4.12 fixed point is no rotation's.
        if (length < 1024.0f)
            return false;
        for (int column = 0; column < 3; ++column)
            rows[row][column] = float(raw[row * 3 + column]) / length;
    }
    const auto dot = [&](int a, int b) {
        return rows[a][0] * rows[b][0] + rows[a][1] * rows[b][1] + rows[a][2] * rows[b][2];
    };
    const float products[6] = {dot(0, 0) - 1, dot(1, 1) - 1, dot(2, 2) - 1, dot(0, 1), dot(0, 2), dot(1, 2)};
    for (float product : products)
        if (std::fabs(product) > 0.004f)
            return false;
    const float determinant = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                              rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                              rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    if (determinant < 0.98f || determinant > 1.02f)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            answer.rotation[row * 3 + column] = rows[row][column];
    answer.hasRotation = true;
    for (int axis = 0; axis < 3; ++axis)
        answer.position[axis] = float((double(position[axis]) - camera.positionOffset[axis]) / camera.positionScale);
    answer.hasPosition = true;
    answer.fromGame = true;
    return true;
}

} // namespace qv
