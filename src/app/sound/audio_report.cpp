#include <cstdio>

#include "app/sound/audio_out.h"

namespace qv {

namespace {

// A figure in whole ms (half up), or the words for one not known.
std::string wholeMs(double ms, const char* unknown)
{
    if (ms < 0.0)
        return unknown;
    return std::to_string(long(ms + 0.5)) + " ms";
}

} // namespace

std::string AudioOut::describe()
{
    std::string text;
    char line[1024];
    const bool managedWay = wayInForce == 2 || wayInForce == 3;
    if (!managedWay) {
        std::snprintf(line, sizeof line,
                      "audio: %s; %llu frames handed to the card (%.2f s), %llu discarded; the card found run dry at "
                      "%llu of %llu pumps (a pause, turbo and a load make some); now %d of %d buffers with the card, "
                      "%d filled for the writer\n",
                      card ? "44100 Hz stereo" : "no output device", (unsigned long long)handedFixed,
                      double(handedFixed) / 44100.0, (unsigned long long)discardedFixed, (unsigned long long)runDry,
                      (unsigned long long)pumps, blocksInState(blockWithCard, true), int(blockCount),
                      blocksInState(blockFilled, false));
        text += line;
    } else {
        std::lock_guard guard(buffer.lock);
        const ManagedBuffer::Control& control = buffer.control;
        const double targetMs = control.targetMs();
        const double asked = control.tuning.asked;
        const std::string raised = targetMs > asked + 0.05 ? " (" + std::to_string(long(asked)) +
                                                                 " asked: the least this card plays steadily)"
                                                           : "";
        std::snprintf(
            line, sizeof line,
            "audio: 44100 Hz stereo through the managed buffer (%s): %llu frames handed to the card (%.2f s); "
            "target %.1f ms%s, now %.1f ms, its average %.1f ms, %s; the rate corrected by %.0f parts a "
            "million; %llu trims (%llu frames), %llu runs short and %llu refills, %llu hand-overs refused\n",
            wayInForce == 3 ? "an SDL audio stream" : "ALSA, fed by its own thread",
            (unsigned long long)control.framesHanded, double(control.framesHanded) / 44100.0, targetMs, raised.c_str(),
            control.depthNow / 44.1, control.depthAveraged / 44.1,
            control.state == ManagedBuffer::FeedState::playing ? "playing" : "refilling",
            control.correction * 1'000'000.0, (unsigned long long)control.trims,
            (unsigned long long)control.framesTrimmed, (unsigned long long)control.runsShort,
            (unsigned long long)control.refills, (unsigned long long)control.refused);
        text += line;
    }

    SoundSecond last;
    if (account.lastSecond(last)) {
        std::snprintf(line, sizeof line,
                      "audio: the last second (%s): the depth least %.1f, median %.1f, most %.1f ms; %d dry spell(s), "
                      "%.1f ms dry; %llu frames discarded, %llu hand-overs failed, %llu trims; %llu frames made in %d "
                      "vblanks, %d paced; the delay after the card's buffer %s; heard %s behind the game's clock\n",
                      wayName(), last.depthLeast, last.depthMedian, last.depthMost, last.drySpells, last.dryMs,
                      (unsigned long long)last.discarded, (unsigned long long)last.failed,
                      (unsigned long long)last.trims, (unsigned long long)last.framesMade, last.vblanks, last.paced,
                      wholeMs(last.delayMs, "not known (ALSA says none)").c_str(),
                      wholeMs(last.heardMs, "(not measured)").c_str());
        text += line;
    }
    const SoundTotals total = account.totals();
    std::snprintf(line, sizeof line,
                  "audio: since the start: %llu dry spell(s), %.1f ms dry, the longest %.1f ms; %llu frames discarded, "
                  "%llu hand-overs failed, %llu trims\n",
                  (unsigned long long)total.drySpells, total.dryMs, total.longestDryMs,
                  (unsigned long long)total.discarded, (unsigned long long)total.failed,
                  (unsigned long long)total.trims);
    text += line;

    if (wayInForce == 3) {
        const StreamInfo info = wasapi.streamInfo();
        std::snprintf(line, sizeof line,
                      "audio: the stream on \"%s\", mixing %s: buffer %u frames, period %.1f ms, the delay it states "
                      "%.1f ms; by its clock %.1f ms written and not yet heard, %.1f past what its buffer holds; made "
                      "again %llu time(s); its thread at %s\n",
                      info.endpointName.c_str(), info.mixText.c_str(), info.bufferFrames, info.periodMs, info.latencyMs,
                      info.writtenNotHeardMs, info.pastBufferMs, (unsigned long long)wasapi.madeAgain(),
                      info.threadText.c_str());
        text += line;
    }
    for (const std::string& event : account.lastEvents())
        text += "audio: " + event + "\n";
    text += "audio: " + opening + "\n";
    return text;
}

bool AudioOut::report(double nowMs, std::string* line, std::vector<std::string>* events)
{
    SoundSecond second;
    if (!account.closeSecond(nowMs, second, events))
        return false;
    if (line) {
        char text[512];
        std::snprintf(text, sizeof text, "%s %d %d %llu %.2f %.2f %.2f %d %.2f %llu %llu %llu %.0f %.2f %.2f",
                      wayName(), second.vblanks, second.paced, (unsigned long long)second.framesMade, second.depthLeast,
                      second.depthMedian, second.depthMost, second.drySpells, second.dryMs,
                      (unsigned long long)second.discarded, (unsigned long long)second.failed,
                      (unsigned long long)second.trims, second.ratePpm, second.delayMs, second.heardMs);
        *line = text;
    }
    return true;
}

} // namespace qv
