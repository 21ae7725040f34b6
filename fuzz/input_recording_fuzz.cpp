// An input recording's text, read as a replay at start-up reads it, then replayed over a few
// frames and reported. The text is handed over as it is, without a file, to keep each run
// short.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input/input_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qv::InputRecorder recorder;
    std::string reason;
    if (!recorder.readRecordingText(text, "run.psxinput", reason))
        return 0;
    for (uint64_t frame = 0; frame < 4; ++frame) {
        qv::PadState pad;
        recorder.recordFrame(frame, pad, frame);
        std::string word;
        (void)recorder.recordedAsk("camera", frame, word);
    }
    (void)recorder.report();
    return 0;
}
