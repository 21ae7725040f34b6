#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace qv {

// The picture decoder: a command/data port and a control/status port, fed by DMA
// channel 0 and read by channel 1. It works synchronously, as the words arrive.
class Mdec {
public:
    // One decode command as the log keeps it.
    struct Decode {
        uint64_t number = 0;
        uint64_t inputHash = 0;
        uint64_t frame = 0;
        uint32_t parameterWords = 0;
        uint64_t macroblocks = 0;
        uint32_t depth = 0;
    };
    struct Counts {
        uint64_t commands = 0;
        uint64_t wordsIn = 0;
        uint64_t wordsOut = 0;
        uint64_t macroblocks = 0;
        // 8 x 8 blocks decoded into output: six a colour macroblock, one a mono block.
        uint64_t blocksOut = 0;
    };
    static constexpr std::size_t decodeLogCap = 512;

    Mdec() { reset(); }

    void writeCommand(uint32_t word);
    uint32_t readData();
    void writeControl(uint32_t value);
    uint32_t readStatus() const;
    void reset();
    // The output depth of the current command: 0 4-bit, 1 8-bit, 2 24-bit, 3 15-bit.
    uint32_t depthCode() const { return depth; }
    const Decode& currentDecode() const { return current; }
    const std::deque<Decode>& decodeLog() const { return log; }
    void clearDecodeLog() { log.clear(); }
    const Counts& counts() const { return tally; }

    // Wired by the console: its frame counter, which decodes are stamped with.
    void connect(const uint64_t* frameCounter);

private:
    using Block = int16_t[64];
    enum Command : uint32_t { decodeCommand = 1, tablesCommand = 2, idctCommand = 3 };

    void execute();
    void decodeAvailable();
    bool decodeBlock(Block& block, const uint8_t* table, uint64_t& hash);
    bool nextHalfword(uint16_t& half);
    void idct(Block& block) const;
    void convertMacroblock();
    void convertMonoBlock();
    // Packs pixels of R, G, B bytes into output words at the current depth.
    void packPixels(const uint8_t* rgb, std::size_t pixels);

    const uint64_t* frameCounter = nullptr;
    uint32_t remaining = 0;
    uint32_t command = 0;
    uint32_t depth = 3;
    bool signedOutput = false;
    bool setBit15 = false;
    bool dmaInEnabled = false;
    bool dmaOutEnabled = false;
    std::vector<uint32_t> input;
    // In halfwords; halfword 2k is the low half of word k.
    std::size_t position = 0;
    std::vector<uint32_t> output;
    std::size_t readIndex = 0;
    uint8_t luminance[64] = {};
    uint8_t chrominance[64] = {};
    int16_t idctTable[64] = {};
    // Cr, Cb, Y1, Y2, Y3, Y4.
    Block blocks[6] = {};
    Counts tally;
    Decode current;
    uint64_t decodeNumber = 0;
    std::deque<Decode> log;
};

} // namespace qv
