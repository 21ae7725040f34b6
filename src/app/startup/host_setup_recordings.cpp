// The host setup's recordings: start-up of the input replay, the history and the
// performance record, their carrying on to a trace's files and ending there, and the
// screenshot.

#include "app/disc/disc_checks.h"
#include "app/startup/host_setup.h"
#include "console/system.h"
#include "platform/log.h"
#include "platform/os.h"
#include "render/capture/scene_trace_writer.h"
#include "render/image/picture_file.h"
#include "render/renderer.h"

#include <cstdio>
#include <filesystem>

namespace qv {

namespace {

std::string programFile()
{
    std::filesystem::path path;
    std::string reason;
    return plat::programPath(path, reason) ? path.string() : std::string();
}

// The machine booted as the recording's run began: fields or whole frames, the pad's mode
// and the card in port 1. The sentence says what port 1 holds.
std::string bootAsRecorded(const InputRecorder& recorder, System& console)
{
    if (recorder.recordedProgressive >= 0)
        console.gpu.progressive = recorder.recordedProgressive > 0;
    if (recorder.recordedAnalog >= 0)
        console.pad.analogMode = recorder.recordedAnalog > 0 ? 1 : 0;
    MemoryCard& card = console.memoryCards[0];
    if (recorder.recordedCard.empty()) {
        card.eject();
        return "memory card: port 1 empty, as the recording started";
    }
    static_cast<void>(card.load(recorder.recordedCard));
    return "memory card: the recording's own, in memory only";
}

} // namespace

bool HostSetup::startRecordings(System& console, const std::string& hostName, const std::string& discPath,
                                bool wantHistory, std::string& reason)
{
    historyWanted = wantHistory;
    InputRecorder& recorder = inputRecorder;
    if (!replayInputPath.empty()) {
        if (!recorder.readRecording(replayInputPath, reason))
            return false;
        const std::string card = bootAsRecorded(recorder, console);
        logLine("input replay", "%s", card.c_str());
        std::fputs(recorder.report().c_str(), stdout);
    }
    const std::string exe = programFile();
    perfRecord.setNote("host", hostName);
    perfRecord.setNote("exe", exe);
    perfRecord.setNote("disc", discPath);
    perfRecord.setNote("title", discSerial(console.bootPath));
    if (!recordInputPath.empty()) {
        const std::string perfPath = perfPathFor(recordInputPath);
        // A recording is made new: one already there is the user's and is never emptied.
        for (const std::string& file : {recordInputPath, perfPath})
            if (!plat::nothingAt(file)) {
                reason = file + " is there already; --record-input makes a new recording and leaves it as it is";
                return false;
            }
        if (!perfRecord.open(perfPath, reason))
            return false;
        logLine("perf", "recording the session's performance to %s", perfPath.c_str());
    }
    if (!historyWanted && !inputHistory && recordInputPath.empty())
        return true;
    recorder.host = hostName;
    recorder.exe = exe;
    recorder.exeCopyFolder = outputs.exeCopies();
    recorder.disc = discPath;
    recorder.progressive = console.gpu.progressive ? 1 : 0;
    recorder.analog = console.pad.analogMode ? 1 : 0;
    recorder.cardImage = console.memoryCards[0].image();
    recorder.startTime = std::chrono::steady_clock::now();
    recorder.historyOn = true;
    if (!recordInputPath.empty()) {
        if (!recorder.openFile(recordInputPath, -1, reason, true))
            return false;
        logLine("input", "recording the session to %s; M marks a frame", recordInputPath.c_str());
    }
    return true;
}

std::string HostSetup::carryRecordings(const std::string& tracePath, uint64_t frame)
{
    std::string text;
    const std::string perfPath = perfPathFor(tracePath);
    std::string reason;
    if (perfRecord.open(perfPath, reason))
        text = "[perf] the performance kept, and from now on, to " + perfPath;
    else
        text = "[perf] " + reason;
    if (!inputRecorder.historyOn)
        return text + "\n[input] this trace carries no input: run with --debug or --input-history for that";
    const std::string inputPath = inputPathFor(tracePath);
    if (inputRecorder.openFile(inputPath, int64_t(frame), reason))
        return text + "\n[input] history from boot to " + inputPath;
    return text + "\n[input] " + reason;
}

std::string HostSetup::stopCarried(const std::string& tracePath)
{
    const std::string perfSummary = perfRecord.close();
    const std::string inputSummary = inputRecorder.closeFile(inputPathFor(tracePath));
    if (perfSummary.empty() || inputSummary.empty())
        return perfSummary + inputSummary;
    return perfSummary + "\n" + inputSummary;
}

TraceMemories HostSetup::traceMemories() const
{
    if (!machine)
        return {};
    return {machine->bus.ram.data(), machine->bus.scratchpad.data(), machine->gpu.vram.data()};
}

bool HostSetup::takeShot(const std::string& path, std::string& text, ShotPicture picture)
{
    recall("a shot");
    IRenderer* renderer = presentation.current();
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    const auto read = [&] {
        return picture == ShotPicture::window ? renderer->readSourcePicture(pixels, width, height)
                                              : renderer->readPicture(pixels, width, height);
    };
    if (!renderer || !read() || pixels.size() < size_t(width) * height) {
        text = "cannot write " + path + ": no picture to take";
        return false;
    }
    if (!writePicture(path, pixels, width, height, 24, text))
        return false;
    char line[512];
    std::snprintf(line, sizeof line, "wrote %s (%ux%u, %s)", path.c_str(), width, height, renderer->name());
    text = line;
    return true;
}

} // namespace qv
