// Replaying an input recording: the pads handed to the console, the fingerprints compared,
// the recorded asks of the title's game; and the history's report.

#include "app/input/input_recorder.h"
#include "base/format_text.h"
#include "platform/log.h"

#include <algorithm>

namespace qv {

namespace {

using ull = unsigned long long;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr size_t lineLimit = 1023;

} // namespace

std::string replayPathFor(const std::string& path)
{
    if (endsWith(path, ".psxgpu") || endsWith(path, ".psxscene"))
        return inputPathFor(path);
    return path;
}

void InputRecorder::replayFrame(uint64_t frame, PadState& pad, uint64_t fingerprint)
{
    if (frame > endFrame) {
        if (!replayEnded) {
            replayEnded = true;
            logLine("input replay", "the recording ends at frame %llu; live input from here. %s", ull(endFrame),
                    fingerprintSummary().c_str());
        }
        return;
    }
    for (; padCursor < recordedPads.size() && recordedPads[padCursor].frame <= frame; ++padCursor)
        replayPad = recordedPads[padCursor].pad;
    pad = replayPad;
    while (hashCursor < recordedFingerprints.size() && recordedFingerprints[hashCursor].frame < frame)
        ++hashCursor;
    if (hashCursor < recordedFingerprints.size() && recordedFingerprints[hashCursor].frame == frame) {
        ++checked;
        if (recordedFingerprints[hashCursor].hash != fingerprint) {
            if (differing++ == 0) {
                firstDiffering = frame;
                logLine("input replay",
                        "the machine differs from the recording at frame %llu: this is no longer "
                        "the run that was recorded",
                        ull(frame));
            }
        }
    }
}

bool InputRecorder::recordedAsk(const std::string& name, uint64_t frame, std::string& word) const
{
    if (!replaying || replayEnded || frame > endFrame)
        return false;
    bool found = false;
    for (const InputAsk& a : recordedAsks) {
        if (a.name != name)
            continue;
        if (found && a.frame > frame)
            break;
        word = a.word;
        found = true;
        if (a.frame > frame)
            break;
    }
    return found;
}

bool InputRecorder::endReplay()
{
    if (!replaying || replayEnded || currentFrame >= endFrame)
        return false;
    endFrame = currentFrame;
    replayEnded = true;
    return true;
}

std::string titleModifiers(const std::string& fromSettings, const InputRecorder& recorder, uint64_t frame)
{
    std::string word;
    if (recorder.recordedAsk("modifiers", frame, word))
        return word;
    if (recorder.replaying && !recorder.replayEnded && frame <= recorder.endFrame)
        return "none";
    return fromSettings;
}

std::string InputRecorder::fingerprintSummary() const
{
    if (differing == 0)
        return formatCut(lineLimit + 1, "%llu fingerprints checked, all match", ull(checked));
    return formatCut(lineLimit + 1, "%llu fingerprints checked, %llu differ, the first at frame %llu", ull(checked),
                     ull(differing), ull(firstDiffering));
}

std::string InputRecorder::report() const
{
    std::string out;
    if (historyOn) {
        out += formatCut(lineLimit + 1, "input history: frames %llu..%llu, %zu input changes, %zu marks\n",
                         ull(fingerprints.empty() ? 0 : fingerprints.front().frame), ull(currentFrame),
                         padChanges.size(), marks.size());
        for (const OpenFile& open : files_)
            out += "  writing to " + open.path + "\n";
        for (size_t i = 0; i < marks.size(); ++i)
            out += formatCut(lineLimit + 1, "  mark %zu: frame %llu at %.1f s", i + 1, ull(marks[i].frame),
                             marks[i].seconds) +
                   (marks[i].note.empty() ? "" : "  " + marks[i].note) + "\n";
    } else {
        out += "input history: not kept by this host\n";
    }
    if (!replaying)
        return out;
    out += "input replay: " + replayPath + " (" + recordedHost + ")" +
           formatCut(lineLimit + 1, ", frame %llu of %llu", ull(currentFrame), ull(endFrame)) +
           (replayEnded ? ", ended - live input" : "") + "; " + fingerprintSummary() + "\n";
    for (size_t i = 0; i < recordedMarks.size(); ++i)
        out += formatCut(lineLimit + 1, "  recorded mark %zu: frame %llu at %.1f s", i + 1, ull(recordedMarks[i].frame),
                         recordedMarks[i].seconds) +
               (recordedMarks[i].note.empty() ? "" : "  " + recordedMarks[i].note) + "\n";
    if (recordedAsks.empty()) {
        out += "  the recording carries no asks of the game (TitleModule::changeGame): a player's settings decide "
               "them\n";
        return out;
    }
    out += "  the recording carries its host's asks of the game (TitleModule::changeGame), which a player hands the "
           "title in place of its settings:";
    const size_t shown = std::min<size_t>(recordedAsks.size(), 8);
    for (size_t i = 0; i < shown; ++i)
        out += (i == 0 ? "" : ",") + recordedAsks[i].name + " " + recordedAsks[i].word +
               formatCut(lineLimit + 1, " from frame %llu", ull(recordedAsks[i].frame));
    if (recordedAsks.size() > shown)
        out += formatCut(lineLimit + 1, ", and %zu more", recordedAsks.size() - shown);
    out += "\n";
    return out;
}

} // namespace qv
