#pragma once

#include <cstdint>

namespace qv {

class SceneCapture;

// The geometry engine, coprocessor 2 of the CPU: 32 data and 32 control registers and
// the commands that work on them.
class Gte {
public:
    // A guest place the engine was reached from: the instruction's address and r31.
    struct Site {
        uint32_t pc = 0;
        uint32_t ra = 0;
    };

    // Every register, counter and table back to its start; the capture stays attached.
    void reset();
    // Runs one command word and returns FLAG as the command left it.
    uint32_t execute(uint32_t command);
    uint32_t readData(uint32_t n) const;
    void writeData(uint32_t n, uint32_t value);
    uint32_t readControl(uint32_t n) const;
    void writeControl(uint32_t n, uint32_t value);

    Site commandSite;
    Site controlWriteSite;
    // Not owned; null while no scene capture is attached.
    SceneCapture* capture = nullptr;
};

} // namespace qv
