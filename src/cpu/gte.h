#pragma once

#include <cstdint>

namespace qv {

class GteCaptureHooks;
struct GteFlagTally;

// The geometry engine, coprocessor 2 of the CPU: 32 data and 32 control registers and
// the commands that work on them, in the console's fixed point bit for bit.
class Gte {
public:
    // The capture reads the registers it records.
    friend class SceneCapture;

    // A guest place the engine was reached from: the instruction's address and r31.
    struct Site {
        uint32_t pc = 0;
        uint32_t ra = 0;
    };
    // A lighting setup a lighting command ran with, and how often.
    struct LightSetup {
        int16_t light[3] = {};  // L11, L12, L13: light 1's direction
        int16_t colour[3] = {}; // LR1, LG1, LB1: light 1's colour
        int32_t background[3] = {};
        uint8_t material[3] = {}; // RGBC's R, G, B
        uint32_t count = 0;
    };
    // FLAG bits.
    enum Flag : uint32_t {
        flagIr0 = 1u << 12,
        flagSy2 = 1u << 13,
        flagSx2 = 1u << 14,
        flagMac0Negative = 1u << 15,
        flagMac0Positive = 1u << 16,
        flagDivide = 1u << 17,
        flagSz3Otz = 1u << 18,
        flagError = 1u << 31,
    };
    static constexpr uint32_t errorMask = 0x7F87E000;
    static constexpr uint32_t maxLightSetups = 24;

    // Every register, counter and table back to its start; the capture and the tally
    // stay attached.
    void reset();
    // Runs one command word and returns FLAG as the command left it.
    uint32_t execute(uint32_t command);
    uint32_t readData(uint32_t n) const;
    void writeData(uint32_t n, uint32_t value);
    uint32_t readControl(uint32_t n) const;
    void writeControl(uint32_t n, uint32_t value);

    // What the debugger shows: FLAG without counting it as the title's read, H as held
    // (the control register reads it sign-extended), the last command's shift.
    uint32_t flagValue() const { return flag; }
    uint16_t projectionDistance() const { return h; }
    int shift() const { return sf; }

    // X in the low half, Y in the high, as the screen registers hold them.
    static uint32_t packScreenXY(int32_t x, int32_t y) { return uint16_t(x) | uint32_t(uint16_t(y)) << 16; }

    Site commandSite;
    Site controlWriteSite;
    // Not owned; null while no scene capture is attached.
    GteCaptureHooks* capture = nullptr;
    // Not owned; null unless the debug tools count FLAG reads.
    GteFlagTally* flagTally = nullptr;
    uint64_t opcodeCounts[64] = {};
    // Follows a light-matrix MVMVA and the SQR commands after it, 0 to 8.
    uint32_t sqrRun = 0;
    LightSetup lightSetups[maxLightSetups];
    uint32_t lightSetupRows = 0;
    uint64_t lightSetupOverflow = 0;

private:
    using Command = void (Gte::*)(uint32_t command);
    static const Command commands[64];

    void noteLightSetup();

    // The shared arithmetic steps.
    int64_t checkMac(int n, int64_t sum);
    void setMac(int n, int64_t sum);
    void setIr(int n, int32_t value, bool lm);
    void setMacIr(int n, int64_t sum);
    int32_t checkMac0(int64_t value);
    void pushColour();
    void multiply(const int16_t* matrix, const int16_t* vector, const int32_t* translation);
    void multiplyFarColour(const int16_t* matrix, const int16_t* vector);
    void colourMatrix();
    void depthCue(int64_t c1, int64_t c2, int64_t c3);
    void normalColour(int k, bool material, bool withDepthCue);
    void vertex(int k, bool withDepthCue);
    void averageZ(int64_t sum, int32_t scale);
    void vectorOf(int k, int16_t out[3]) const;
    void irVector(int16_t out[3]) const;

    // The commands, by opcode.
    void rtps(uint32_t);
    void nclip(uint32_t);
    void op(uint32_t);
    void dpcs(uint32_t);
    void intpl(uint32_t);
    void mvmva(uint32_t);
    void ncds(uint32_t);
    void cdp(uint32_t);
    void ncdt(uint32_t);
    void nccs(uint32_t);
    void cc(uint32_t);
    void ncs(uint32_t);
    void nct(uint32_t);
    void sqr(uint32_t);
    void dcpl(uint32_t);
    void dpct(uint32_t);
    void avsz3(uint32_t);
    void avsz4(uint32_t);
    void rtpt(uint32_t);
    void gpf(uint32_t);
    void gpl(uint32_t);
    void ncct(uint32_t);

    // Data registers.
    int16_t v[3][3] = {}; // vectors 0 to 2: X, Y, Z
    uint8_t rgbc[4] = {};
    uint16_t otz = 0;
    int16_t ir[4] = {};
    int16_t sxy[3][2] = {};
    uint16_t sz[4] = {};
    uint8_t rgb[3][4] = {};
    uint32_t res1 = 0;
    int32_t mac[4] = {};
    uint32_t lzcs = 0;
    uint32_t lzcr = 32;
    // Control registers; matrices row by row.
    int16_t rotation[9] = {};
    int32_t translation[3] = {};
    int16_t lightMatrix[9] = {};
    int32_t background[3] = {};
    int16_t colourMatrixRows[9] = {};
    int32_t farColour[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint16_t h = 0;
    int16_t dqa = 0;
    int32_t dqb = 0;
    int16_t zsf3 = 0;
    int16_t zsf4 = 0;
    uint32_t flag = 0;
    // Taken from each command word.
    int sf = 0;
    bool lm = false;
};

} // namespace qv
