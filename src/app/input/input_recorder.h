#pragma once

// The run's input history and its replay. From boot the history keeps every change of pad 1,
// the machine's fingerprint each frame, the time every 300 frames, the marks and the host's
// asks of the title's game; any number of files receive it whole when opened and each line
// as it happens. A recording read back hands the console its pads frame by frame and checks
// the fingerprints. Main thread only.

#include "app/input/pad_state.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

class System;

struct PadRecord {
    uint64_t frame = 0;
    PadState pad;
};

struct FrameHash {
    uint64_t frame = 0;
    uint64_t hash = 0;
};

struct FrameTime {
    uint64_t frame = 0;
    double seconds = 0.0;
};

struct InputMark {
    uint64_t frame = 0;
    double seconds = 0.0;
    std::string note;
};

struct InputAsk {
    uint64_t frame = 0;
    std::string name;
    std::string word;
};

// The recording's name beside another file: its extension replaced by ".psxinput".
std::string inputPathFor(const std::string& path);
// The recording a replay reads: beside a GPU or scene trace, else the path itself.
std::string replayPathFor(const std::string& path);
// The machine's fingerprint: RAM, then scratchpad, then video memory; 0 without a machine.
uint64_t machineFingerprint(const System* machine);

class InputRecorder;

// The modifiers handed to the title for a frame: a replayed recording's own, "none" while a
// recording that never noted them replays, else the settings' text.
std::string titleModifiers(const std::string& fromSettings, const InputRecorder& recorder, uint64_t frame);

class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();

    // The history.
    bool historyOn = false;
    std::string host;
    std::string exe;
    std::string exeCopy;
    // Where exeCopyPath puts the copy.
    std::filesystem::path exeCopyFolder = std::filesystem::path("input") / "exe";
    std::string disc;
    int32_t progressive = -1;
    int32_t analog = -1;
    std::vector<uint8_t> cardImage;
    std::chrono::steady_clock::time_point startTime;
    uint64_t currentFrame = 0;
    std::vector<PadRecord> padChanges;
    std::vector<FrameHash> fingerprints;
    std::vector<FrameTime> times;
    std::vector<InputMark> marks;
    std::vector<InputAsk> asks;
    PadState lastPad;
    bool lastPadValid = false;

    // The replay.
    bool replaying = false;
    std::string replayPath;
    std::string recordedHost;
    int32_t recordedProgressive = -1;
    int32_t recordedAnalog = -1;
    std::vector<uint8_t> recordedCard;
    std::vector<PadRecord> recordedPads;
    std::vector<FrameHash> recordedFingerprints;
    std::vector<InputMark> recordedMarks;
    std::vector<InputAsk> recordedAsks;
    uint64_t padCursor = 0;
    uint64_t hashCursor = 0;
    PadState replayPad;
    uint64_t endFrame = 0;
    uint64_t checked = 0;
    uint64_t differing = 0;
    uint64_t firstDiffering = 0;
    bool replayEnded = false;

    // Whether the per-frame step has anything to do (the fingerprint is worth computing).
    bool wanted() const { return historyOn || replaying; }

    // Once a frame, after pad 1's state is worked out and before the console takes it; a
    // replay may replace the pad.
    void recordFrame(uint64_t frame, PadState& pad, uint64_t fingerprint);
    // makeNew: the file must not be there yet (a recording of the user's is never emptied).
    [[nodiscard]] bool openFile(const std::string& path, int64_t traceFrom, std::string& reason, bool makeNew = false);
    // Ends the file opened under exactly this path; its summary, empty when none is open.
    std::string closeFile(const std::string& path);
    void mark(uint64_t frame, const std::string& note);
    void ask(uint64_t frame, const std::string& name, const std::string& word);
    // The program's kept copy, named by its hash, made once a run.
    std::string exeCopyPath();

    // Reads a recording into the replay half.
    [[nodiscard]] bool readRecording(const std::string& path, std::string& reason);
    // Reads a recording's text; `path` only names it in the reasons.
    [[nodiscard]] bool readRecordingText(const std::string& text, const std::string& path, std::string& reason);
    void replayFrame(uint64_t frame, PadState& pad, uint64_t fingerprint);
    [[nodiscard]] bool recordedAsk(const std::string& name, uint64_t frame, std::string& word) const;
    std::string fingerprintSummary() const;
    // The input history report of the debugger's `input` command and start-up.
    std::string report() const;
    // Ends a replay that has not ended and whose last frame is still ahead: its last frame
    // becomes the current one. False when there was nothing to end.
    bool endReplay();

private:
    struct OpenFile {
        std::string path;
        std::FILE* file = nullptr;
    };
    std::vector<OpenFile> files_;

    double secondsNow() const;
    void writeHistory(std::FILE* file) const;
};

} // namespace qv
