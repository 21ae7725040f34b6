// An input recording, read from its file as a replay at start-up reads it, then replayed
// over a few frames and reported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input_recorder.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("run.psxinput", data, size);
    qv::InputRecorder recorder;
    std::string reason;
    if (!recorder.readRecording(path, reason))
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
