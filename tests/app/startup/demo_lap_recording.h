#pragma once
// A recording of a player's laps of the demo's race, made as the program records one: the
// input history kept from boot (every change of the pad and the machine's fingerprint each
// frame) and written whole into a recording file. The player holds Start (and Select, for no
// music) through the intro and the title, lets the car stand on the grid for a while (the
// renderer builds its world meanwhile), then holds cross and steers round the course's middle
// line for some two and a half laps.
#include "app/input/input_recorder.h"
#include "app/startup/host_recordings.h"
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "core/demo_title.h"
#include "test_paths.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace qv::test {

// The race's record of what it has done (struct DemoState of tests/guest/demo/demo.h).
constexpr uint32_t demoLapsWord = demoStateRecord + 4 * 11;
constexpr uint32_t demoStretchWord = demoStateRecord + 4 * 15;
// The course: its points a lap and its middle line's radius.
constexpr int kCoursePoints = 48;
constexpr double kCourseMiddle = 700.0;
// The frames the car stands on the grid before the player sets off.
constexpr uint32_t kGridFrames = 10;
// The pad's buttons the race reads.
constexpr uint16_t kLapLeft = 1 << 7, kLapRight = 1 << 5, kLapCross = 1 << 14;

// The player's pad for the coming frame: through the intro Start and Select, on the grid
// nothing, then cross with the steering that keeps the car on the course's middle line (its
// heading turned toward the ring's tangent there, pulled in or out by how far it is off).
inline PadState lapPlayer(GuestConsole& console)
{
    PadState pad;
    const uint32_t raceFrames = console.word(demoStateRecord);
    if (raceFrames == 0) {
        pad.buttons = demoStartButton | demoSelectButton;
        return pad;
    }
    if (raceFrames < kGridFrames)
        return pad;
    const uint32_t car = console.word(DemoTitle::carRecordWord);
    const double x = double(int32_t(console.word(car))) / 16.0, z = double(int32_t(console.word(car + 4))) / 16.0;
    const double cosine = double(int32_t(console.word(car + 8))), sine = double(int32_t(console.word(car + 12)));
    const double radius = std::hypot(x, z);
    // The car goes round from +x toward +z: along (-z, x) at its place, turned in toward the
    // middle line by a hundredth of a radian for each unit it is off it.
    const double off = (radius - kCourseMiddle) / 100.0;
    const double wantX = (-z - off * x) / radius, wantZ = (x - off * z) / radius;
    // The car's heading is (sine, cosine) in x and z; steering right turns it from z toward
    // x, so a wanted heading turned the other way is to the left.
    const double turn = sine * wantZ - cosine * wantX;
    const double length = std::hypot(sine, cosine) * std::hypot(wantX, wantZ);
    pad.buttons = kLapCross;
    if (turn > 0.02 * length)
        pad.buttons |= kLapLeft;
    else if (turn < -0.02 * length)
        pad.buttons |= kLapRight;
    return pad;
}

// Writes the recording of the player's race to `path` through the input history, up to the
// frame the car reaches the given stretch on its third lap; false with the reason when the
// disc does not boot, the race does not go round or the file cannot be written.
[[nodiscard]] inline bool makeLapRecording(const std::string& path, std::string& reason)
{
    GuestConsole console;
    if (!console.boot(QV_DEMO_DISC, reason))
        return false;
    InputRecorder recorder;
    recorder.historyOn = true;
    recorder.startTime = std::chrono::steady_clock::now();
    recorder.host = kHostBuildName;
    recorder.disc = QV_DEMO_DISC;
    // Some two and a half laps: the third lap's half-way stretch.
    constexpr uint64_t kMostFrames = 4000;
    for (uint64_t i = 0; i < kMostFrames; ++i) {
        if (console.word(demoLapsWord) >= 2 && console.word(demoStretchWord) >= uint32_t(kCoursePoints / 2))
            break;
        PadState pad = lapPlayer(console);
        recorder.recordFrame(console.sys.frameCounter, pad, machineFingerprint(&console.sys));
        console.sys.pad.buttons = pad.buttons;
        if (!console.runFrames(1)) {
            reason = "the race stopped: " + console.sys.cpu.errorText;
            return false;
        }
    }
    if (console.word(demoLapsWord) < 2) {
        reason = "the player's car did not go round twice in " + std::to_string(kMostFrames) + " frames (" +
                 std::to_string(console.word(demoLapsWord)) + " laps)";
        return false;
    }
    if (!recorder.openFile(path, -1, reason, true))
        return false;
    static_cast<void>(recorder.closeFile(path));
    return true;
}

} // namespace qv::test
