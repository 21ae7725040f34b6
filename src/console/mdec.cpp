#include "console/mdec.h"

#include <cmath>

#include "base/fnv64.h"

namespace qv {

void Mdec::connect(const uint64_t* frames)
{
    frameCounter = frames;
}

void Mdec::reset()
{
    remaining = 0;
    command = 0;
    depth = 3;
    signedOutput = setBit15 = dmaInEnabled = dmaOutEnabled = false;
    input.clear();
    output.clear();
    readIndex = 0;
    position = 0;
    std::fill(std::begin(luminance), std::end(luminance), 0);
    std::fill(std::begin(chrominance), std::end(chrominance), 0);
    constexpr double pi = 3.14159265358979;
    for (int m = 0; m < 8; ++m) {
        const double scale = m == 0 ? std::sqrt(1.0 / 8.0) : 0.5;
        for (int i = 0; i < 8; ++i)
            idctTable[m * 8 + i] = int16_t(std::lround(32768.0 * scale * std::cos((2 * i + 1) * m * pi / 16.0)));
    }
}

void Mdec::writeCommand(uint32_t word)
{
    if (remaining > 0) {
        input.push_back(word);
        ++tally.wordsIn;
        if (command == decodeCommand && input.size() % 64 == 0)
            decodeAvailable();
        if (--remaining == 0)
            execute();
        return;
    }
    command = word >> 29;
    depth = (word >> 27) & 3;
    signedOutput = (word >> 26) & 1;
    setBit15 = (word >> 25) & 1;
    input.clear();
    position = 0;
    ++tally.commands;
    switch (command) {
    case decodeCommand:
        remaining = word & 0xFFFF;
        output.clear();
        readIndex = 0;
        current = Decode{};
        current.number = ++decodeNumber;
        current.inputHash = fnv64Start;
        current.frame = frameCounter ? *frameCounter : 0;
        current.parameterWords = remaining;
        current.depth = depth;
        if (remaining == 0)
            execute();
        break;
    case tablesCommand: remaining = (word & 1) ? 32 : 16; break;
    case idctCommand: remaining = 32; break;
    default: remaining = 0; break;
    }
}

void Mdec::execute()
{
    switch (command) {
    case decodeCommand:
        decodeAvailable();
        log.push_back(current);
        if (log.size() > decodeLogCap)
            log.pop_front();
        break;
    case tablesCommand: {
        const std::size_t bytes = input.size() * 4;
        auto byteAt = [this](std::size_t i) { return uint8_t(input[i / 4] >> (8 * (i % 4))); };
        for (std::size_t i = 0; i < 64 && i < bytes; ++i)
            luminance[i] = byteAt(i);
        if (input.size() >= 32) {
            for (std::size_t i = 0; i < 64; ++i)
                chrominance[i] = byteAt(64 + i);
        } else {
            std::copy(std::begin(luminance), std::end(luminance), chrominance);
        }
        break;
    }
    case idctCommand:
        for (std::size_t i = 0; i < 64 && i < input.size() * 2; ++i)
            idctTable[i] = int16_t(input[i / 2] >> (16 * (i % 2)));
        break;
    default: break;
    }
    input.clear();
    position = 0;
}

uint32_t Mdec::readData()
{
    if (readIndex >= output.size())
        return 0;
    ++tally.wordsOut;
    return output[readIndex++];
}

void Mdec::writeControl(uint32_t value)
{
    if (value & 0x80000000) {
        remaining = 0;
        input.clear();
        output.clear();
        readIndex = 0;
        position = 0;
    }
    dmaOutEnabled = (value >> 29) & 1;
    dmaInEnabled = (value >> 30) & 1;
}

uint32_t Mdec::readStatus() const
{
    const bool outputEmpty = readIndex >= output.size();
    uint32_t status = (remaining - 1) & 0xFFFF;
    status |= uint32_t(outputEmpty) << 31;
    status |= uint32_t(remaining > 0) << 29;
    status |= uint32_t(dmaInEnabled && remaining > 0) << 28;
    status |= uint32_t(dmaOutEnabled && !outputEmpty) << 27;
    status |= depth << 25;
    status |= uint32_t(signedOutput) << 24;
    status |= uint32_t(setBit15) << 23;
    return status;
}

} // namespace qv
