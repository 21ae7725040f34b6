#include "cpu/gte.h"

#include <bit>

#include "base/bytes.h"
#include "cpu/gte_capture_hooks.h"
#include "cpu/gte_flag_tally.h"

namespace qv {

namespace {

constexpr uint32_t opMvmva = 0x12;
constexpr uint32_t opSqr = 0x28;
constexpr uint32_t opCc = 0x1C;
constexpr uint32_t lightMatrixField = 1;

uint32_t pair(int16_t low, int16_t high)
{
    return uint16_t(low) | uint32_t(uint16_t(high)) << 16;
}

// Control registers base..base+4 hold a matrix: four pairs, then the last element.
uint32_t readMatrix(const int16_t m[9], uint32_t r)
{
    return r < 4 ? pair(m[2 * r], m[2 * r + 1]) : uint32_t(int32_t(m[8]));
}

void writeMatrix(int16_t m[9], uint32_t r, uint32_t value)
{
    if (r < 4) {
        m[2 * r] = int16_t(value);
        m[2 * r + 1] = int16_t(value >> 16);
    } else {
        m[8] = int16_t(value);
    }
}

uint32_t leadingSignBits(uint32_t value)
{
    return uint32_t(std::countl_zero(int32_t(value) < 0 ? ~value : value));
}

uint32_t colourFiveBits(int16_t value)
{
    const int32_t c = value >> 7;
    return uint32_t(c < 0 ? 0 : c > 31 ? 31 : c);
}

// The normal-colour commands, whose lighting setups the capture records (CC's only after a
// light-matrix multiply).
bool isCapturedLighting(uint32_t op)
{
    switch (op) {
    case 0x13:
    case 0x16:
    case 0x1B:
    case 0x1E:
    case 0x20:
    case 0x3F: return true;
    default: return false;
    }
}

bool isLightingCommand(uint32_t op)
{
    switch (op) {
    case 0x13:
    case 0x16:
    case 0x1B:
    case 0x1E:
    case 0x20:
    case 0x3F: // NCDS NCDT NCCS NCS NCT NCCT
    case 0x1C:
    case 0x14:
    case 0x29: // CC CDP DCPL
        return true;
    default: return false;
    }
}

} // namespace

const Gte::Command Gte::commands[64] = {
    nullptr,    &Gte::rtps,  nullptr,     nullptr,    nullptr,   nullptr,     &Gte::nclip, nullptr,    // 00
    nullptr,    nullptr,     nullptr,     nullptr,    &Gte::op,  nullptr,     nullptr,     nullptr,    // 08
    &Gte::dpcs, &Gte::intpl, &Gte::mvmva, &Gte::ncds, &Gte::cdp, nullptr,     &Gte::ncdt,  nullptr,    // 10
    nullptr,    nullptr,     nullptr,     &Gte::nccs, &Gte::cc,  nullptr,     &Gte::ncs,   nullptr,    // 18
    &Gte::nct,  nullptr,     nullptr,     nullptr,    nullptr,   nullptr,     nullptr,     nullptr,    // 20
    &Gte::sqr,  &Gte::dcpl,  &Gte::dpct,  nullptr,    nullptr,   &Gte::avsz3, &Gte::avsz4, nullptr,    // 28
    &Gte::rtpt, nullptr,     nullptr,     nullptr,    nullptr,   nullptr,     nullptr,     nullptr,    // 30
    nullptr,    nullptr,     nullptr,     nullptr,    nullptr,   &Gte::gpf,   &Gte::gpl,   &Gte::ncct, // 38
};

void Gte::reset()
{
    GteCaptureHooks* keptCapture = capture;
    GteFlagTally* keptTally = flagTally;
    *this = Gte();
    capture = keptCapture;
    flagTally = keptTally;
}

uint32_t Gte::execute(uint32_t command)
{
    const uint32_t code = command & 63;
    flag = 0;
    sf = (command & (1u << 19)) ? 12 : 0;
    lm = command & (1u << 10);
    ++opcodeCounts[code];
    // CC's note tells of the run it follows, so it is taken before CC ends the run.
    const uint32_t runBefore = sqrRun;
    if (code == opMvmva && ((command >> 17) & 3) == lightMatrixField)
        sqrRun = 1;
    else if (code == opSqr)
        sqrRun = sqrRun == 0 ? 0 : sqrRun < 8 ? sqrRun + 1 : 8;
    else
        sqrRun = 0;
    if (isLightingCommand(code))
        noteLightSetup();
    if (capture && code == opCc) {
        if (runBefore != 0)
            capture->noteLightSetup(*this, uint8_t(code), uint8_t(runBefore - 1));
    } else if (capture && isCapturedLighting(code)) {
        capture->noteLightSetup(*this, uint8_t(code), 0);
    }
    const Command run = commands[code];
    if (!run)
        return 0;
    (this->*run)(command);
    if (flag & errorMask)
        flag |= flagError;
    return flag;
}

void Gte::noteLightSetup()
{
    LightSetup now;
    for (int i = 0; i < 3; ++i) {
        now.light[i] = lightMatrix[i];
        now.colour[i] = colourMatrixRows[3 * i];
        now.background[i] = background[i];
        now.material[i] = rgbc[i];
    }
    for (uint32_t row = 0; row < lightSetupRows; ++row) {
        LightSetup& s = lightSetups[row];
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && s.light[i] == now.light[i] && s.colour[i] == now.colour[i] &&
                   s.background[i] == now.background[i] && s.material[i] == now.material[i];
        if (same) {
            ++s.count;
            return;
        }
    }
    if (lightSetupRows == maxLightSetups) {
        ++lightSetupOverflow;
        return;
    }
    now.count = 1;
    lightSetups[lightSetupRows++] = now;
}

uint32_t Gte::readData(uint32_t n) const
{
    switch (n) {
    case 0:
    case 2:
    case 4: return pair(v[n / 2][0], v[n / 2][1]);
    case 1:
    case 3:
    case 5: return uint32_t(int32_t(v[n / 2][2]));
    case 6: return le32(rgbc);
    case 7: return otz;
    case 8:
    case 9:
    case 10:
    case 11: return uint32_t(int32_t(ir[n - 8]));
    case 12:
    case 13:
    case 14: return pair(sxy[n - 12][0], sxy[n - 12][1]);
    case 15: return pair(sxy[2][0], sxy[2][1]);
    case 16:
    case 17:
    case 18:
    case 19: return sz[n - 16];
    case 20:
    case 21:
    case 22: return le32(rgb[n - 20]);
    case 23: return res1;
    case 24:
    case 25:
    case 26:
    case 27: return uint32_t(mac[n - 24]);
    case 28:
    case 29: return colourFiveBits(ir[1]) | colourFiveBits(ir[2]) << 5 | colourFiveBits(ir[3]) << 10;
    case 30: return lzcs;
    case 31: return lzcr;
    default: return 0;
    }
}

void Gte::writeData(uint32_t n, uint32_t value)
{
    switch (n) {
    case 0:
    case 2:
    case 4:
        v[n / 2][0] = int16_t(value);
        v[n / 2][1] = int16_t(value >> 16);
        return;
    case 1:
    case 3:
    case 5: v[n / 2][2] = int16_t(value); return;
    case 6: putLe32(rgbc, value); return;
    case 7: otz = uint16_t(value); return;
    case 8:
    case 9:
    case 10:
    case 11: ir[n - 8] = int16_t(value); return;
    case 12:
    case 13:
    case 14:
        sxy[n - 12][0] = int16_t(value);
        sxy[n - 12][1] = int16_t(value >> 16);
        return;
    case 15:
        for (int i = 0; i < 2; ++i) {
            sxy[0][i] = sxy[1][i];
            sxy[1][i] = sxy[2][i];
        }
        sxy[2][0] = int16_t(value);
        sxy[2][1] = int16_t(value >> 16);
        return;
    case 16:
    case 17:
    case 18:
    case 19: sz[n - 16] = uint16_t(value); return;
    case 20:
    case 21:
    case 22: putLe32(rgb[n - 20], value); return;
    case 23: res1 = value; return;
    case 24:
    case 25:
    case 26:
    case 27: mac[n - 24] = int32_t(value); return;
    case 28:
        ir[1] = int16_t((value & 0x1F) << 7);
        ir[2] = int16_t(((value >> 5) & 0x1F) << 7);
        ir[3] = int16_t(((value >> 10) & 0x1F) << 7);
        return;
    case 30:
        lzcs = value;
        lzcr = leadingSignBits(value);
        return;
    default: return;
    }
}

uint32_t Gte::readControl(uint32_t n) const
{
    switch (n) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: return readMatrix(rotation, n);
    case 5:
    case 6:
    case 7: return uint32_t(translation[n - 5]);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return readMatrix(lightMatrix, n - 8);
    case 13:
    case 14:
    case 15: return uint32_t(background[n - 13]);
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: return readMatrix(colourMatrixRows, n - 16);
    case 21:
    case 22:
    case 23: return uint32_t(farColour[n - 21]);
    case 24: return uint32_t(ofx);
    case 25: return uint32_t(ofy);
    case 26: return uint32_t(int32_t(int16_t(h)));
    case 27: return uint32_t(int32_t(dqa));
    case 28: return uint32_t(dqb);
    case 29: return uint32_t(int32_t(zsf3));
    case 30: return uint32_t(int32_t(zsf4));
    case 31:
        if (flagTally)
            ++flagTally->counts[uint64_t(commandSite.pc) << 32 | (flag & ~0xFFFu)];
        return flag;
    default: return 0;
    }
}

void Gte::writeControl(uint32_t n, uint32_t value)
{
    if (capture && (n <= 7 || (n >= 24 && n <= 26)))
        capture->transformChanged(n, controlWriteSite.pc, controlWriteSite.ra);
    switch (n) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: writeMatrix(rotation, n, value); return;
    case 5:
    case 6:
    case 7: translation[n - 5] = int32_t(value); return;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: writeMatrix(lightMatrix, n - 8, value); return;
    case 13:
    case 14:
    case 15: background[n - 13] = int32_t(value); return;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: writeMatrix(colourMatrixRows, n - 16, value); return;
    case 21:
    case 22:
    case 23: farColour[n - 21] = int32_t(value); return;
    case 24: ofx = int32_t(value); return;
    case 25: ofy = int32_t(value); return;
    case 26: h = uint16_t(value); return;
    case 27: dqa = int16_t(value); return;
    case 28: dqb = int32_t(value); return;
    case 29: zsf3 = int16_t(value); return;
    case 30: zsf4 = int16_t(value); return;
    case 31:
        flag = value & 0x7FFFF000;
        if (flag & errorMask)
            flag |= flagError;
        return;
    default: return;
    }
}

} // namespace qv
