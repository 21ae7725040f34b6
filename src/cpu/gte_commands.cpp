#include "cpu/gte.h"

#include "cpu/gte_capture_hooks.h"
#include "cpu/gte_divide.h"

namespace qv {

namespace {

constexpr int64_t macMax = (int64_t(1) << 43) - 1;
constexpr int64_t macMin = -(int64_t(1) << 43);

// FLAG bits of MAC1..3 overflow and of IR1..3 and colour saturation, by component 1..3.
constexpr uint32_t macPositive(int n)
{
    return 1u << (31 - n);
}
constexpr uint32_t macNegative(int n)
{
    return 1u << (28 - n);
}
constexpr uint32_t irSaturated(int n)
{
    return 1u << (25 - n);
}
constexpr uint32_t colourSaturated(int n)
{
    return 1u << (22 - n);
}

int32_t clampTo(int64_t value, int32_t low, int32_t high, uint32_t bit, uint32_t& flag)
{
    if (value < low) {
        flag |= bit;
        return low;
    }
    if (value > high) {
        flag |= bit;
        return high;
    }
    return int32_t(value);
}

} // namespace

// Compares a MAC1..3 sum with the 44-bit range and truncates it to 44 bits.
int64_t Gte::checkMac(int n, int64_t sum)
{
    if (sum > macMax)
        flag |= macPositive(n);
    else if (sum < macMin)
        flag |= macNegative(n);
    return int64_t(uint64_t(sum) << 20) >> 20;
}

void Gte::setMac(int n, int64_t sum)
{
    mac[n] = int32_t(checkMac(n, sum) >> sf);
}

void Gte::setIr(int n, int32_t value, bool lowIsZero)
{
    ir[n] = int16_t(clampTo(value, lowIsZero ? 0 : -0x8000, 0x7FFF, irSaturated(n), flag));
}

void Gte::setMacIr(int n, int64_t sum)
{
    setMac(n, sum);
    setIr(n, mac[n], lm);
}

int32_t Gte::checkMac0(int64_t value)
{
    if (value > INT32_MAX)
        flag |= flagMac0Positive;
    else if (value < INT32_MIN)
        flag |= flagMac0Negative;
    return int32_t(value);
}

void Gte::pushColour()
{
    for (int i = 0; i < 4; ++i) {
        rgb[0][i] = rgb[1][i];
        rgb[1][i] = rgb[2][i];
    }
    for (int n = 1; n <= 3; ++n)
        rgb[2][n - 1] = uint8_t(clampTo(mac[n] >> 4, 0, 255, colourSaturated(n), flag));
    rgb[2][3] = rgbc[3];
    if (capture)
        capture->colourPushed();
}

void Gte::multiply(const int16_t* matrix, const int16_t* vector, const int32_t* offsets)
{
    for (int n = 1; n <= 3; ++n) {
        const int16_t* row = matrix + 3 * (n - 1);
        const int64_t base = offsets ? int64_t(offsets[n - 1]) * 0x1000 : 0;
        int64_t sum = checkMac(n, base + int32_t(row[0]) * vector[0]);
        sum = checkMac(n, sum + int32_t(row[1]) * vector[1]);
        setMacIr(n, sum + int32_t(row[2]) * vector[2]);
    }
}

// With the far colour as translation the first column only raises flags: the result
// is the product of the last two columns.
void Gte::multiplyFarColour(const int16_t* matrix, const int16_t* vector)
{
    for (int n = 1; n <= 3; ++n) {
        const int16_t* row = matrix + 3 * (n - 1);
        const int64_t first = checkMac(n, int64_t(farColour[n - 1]) * 0x1000 + int32_t(row[0]) * vector[0]);
        setIr(n, int32_t(first >> sf), false);
        const int64_t sum = checkMac(n, int64_t(int32_t(row[1]) * vector[1]));
        setMacIr(n, sum + int32_t(row[2]) * vector[2]);
    }
}

void Gte::vectorOf(int k, int16_t out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[k][i];
}

void Gte::irVector(int16_t out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = ir[i + 1];
}

void Gte::colourMatrix()
{
    int16_t vector[3];
    irVector(vector);
    multiply(colourMatrixRows, vector, background);
}

void Gte::depthCue(int64_t c1, int64_t c2, int64_t c3)
{
    const int64_t c[3] = {c1, c2, c3};
    for (int n = 1; n <= 3; ++n) {
        const int64_t s = checkMac(n, int64_t(farColour[n - 1]) * 0x1000 - c[n - 1]);
        mac[n] = int32_t(s >> sf);
        setIr(n, mac[n], false);
    }
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, c[n - 1] + int32_t(ir[n]) * ir[0]);
    pushColour();
    if (capture)
        capture->noteDepthCue(*this, c1, c2, c3);
}

void Gte::normalColour(int k, bool material, bool withDepthCue)
{
    int16_t vector[3];
    vectorOf(k, vector);
    multiply(lightMatrix, vector, nullptr);
    colourMatrix();
    if (!material) {
        pushColour();
        return;
    }
    int64_t p[3];
    for (int n = 1; n <= 3; ++n)
        p[n - 1] = int64_t(int32_t(ir[n]) * rgbc[n - 1]) << 4;
    if (withDepthCue) {
        depthCue(p[0], p[1], p[2]);
        return;
    }
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, p[n - 1]);
    pushColour();
}

void Gte::vertex(int k, bool withDepthCue)
{
    int64_t sums[3];
    for (int n = 1; n <= 3; ++n) {
        const int16_t* row = rotation + 3 * (n - 1);
        int64_t sum = checkMac(n, int64_t(translation[n - 1]) * 0x1000 + int32_t(row[0]) * v[k][0]);
        sum = checkMac(n, sum + int32_t(row[1]) * v[k][1]);
        sum = checkMac(n, sum + int32_t(row[2]) * v[k][2]);
        sums[n - 1] = sum;
        mac[n] = int32_t(sum >> sf);
    }
    setIr(1, mac[1], lm);
    setIr(2, mac[2], lm);
    // IR3 saturates like the others, but its flag follows the sum shifted by 12.
    const int32_t low3 = lm ? 0 : -0x8000;
    ir[3] = int16_t(mac[3] < low3 ? low3 : mac[3] > 0x7FFF ? 0x7FFF : mac[3]);
    const int64_t z = sums[2] >> 12;
    if (z < -0x8000 || z > 0x7FFF)
        flag |= irSaturated(3);

    for (int i = 0; i < 3; ++i)
        sz[i] = sz[i + 1];
    sz[3] = uint16_t(clampTo(z, 0, 0xFFFF, flagSz3Otz, flag));

    bool overflow = false;
    const int64_t q = gteDivide(h, sz[3], overflow);
    if (overflow)
        flag |= flagDivide;

    const int64_t x = q * ir[1] + ofx;
    const int64_t y = q * ir[2] + ofy;
    checkMac0(x);
    mac[0] = checkMac0(y);
    for (int i = 0; i < 2; ++i) {
        sxy[0][i] = sxy[1][i];
        sxy[1][i] = sxy[2][i];
    }
    sxy[2][0] = int16_t(clampTo(x >> 16, -0x400, 0x3FF, flagSx2, flag));
    sxy[2][1] = int16_t(clampTo(y >> 16, -0x400, 0x3FF, flagSy2, flag));
    if (capture)
        capture->noteVertex(*this, k);

    if (withDepthCue) {
        const int64_t depth = q * dqa + dqb;
        mac[0] = checkMac0(depth);
        ir[0] = int16_t(clampTo(depth >> 12, 0, 0x1000, flagIr0, flag));
    }
}

void Gte::averageZ(int64_t sum, int32_t scale)
{
    const int64_t product = sum * scale;
    mac[0] = checkMac0(product);
    otz = uint16_t(clampTo(product >> 12, 0, 0xFFFF, flagSz3Otz, flag));
}

void Gte::rtps(uint32_t)
{
    vertex(0, true);
}

void Gte::rtpt(uint32_t)
{
    vertex(0, false);
    vertex(1, false);
    vertex(2, true);
}

void Gte::nclip(uint32_t)
{
    const int64_t x0 = sxy[0][0], y0 = sxy[0][1];
    const int64_t x1 = sxy[1][0], y1 = sxy[1][1];
    const int64_t x2 = sxy[2][0], y2 = sxy[2][1];
    mac[0] = checkMac0(x0 * y1 + x1 * y2 + x2 * y0 - x0 * y2 - x1 * y0 - x2 * y1);
}

void Gte::op(uint32_t)
{
    const int64_t d1 = rotation[0], d2 = rotation[4], d3 = rotation[8];
    const int64_t sums[3] = {d2 * ir[3] - d3 * ir[2], d3 * ir[1] - d1 * ir[3], d1 * ir[2] - d2 * ir[1]};
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, sums[n - 1]);
}

void Gte::dpcs(uint32_t)
{
    depthCue(int64_t(rgbc[0]) << 16, int64_t(rgbc[1]) << 16, int64_t(rgbc[2]) << 16);
}

void Gte::dpct(uint32_t)
{
    for (int i = 0; i < 3; ++i)
        depthCue(int64_t(rgb[0][0]) << 16, int64_t(rgb[0][1]) << 16, int64_t(rgb[0][2]) << 16);
}

void Gte::intpl(uint32_t)
{
    depthCue(int64_t(ir[1]) << 12, int64_t(ir[2]) << 12, int64_t(ir[3]) << 12);
}

void Gte::dcpl(uint32_t)
{
    depthCue(int64_t(rgbc[0] * ir[1]) << 4, int64_t(rgbc[1] * ir[2]) << 4, int64_t(rgbc[2] * ir[3]) << 4);
}

void Gte::cdp(uint32_t)
{
    colourMatrix();
    dcpl(0);
}

void Gte::cc(uint32_t)
{
    colourMatrix();
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, int64_t(int32_t(ir[n]) * rgbc[n - 1]) << 4);
    pushColour();
}

void Gte::mvmva(uint32_t command)
{
    int16_t vector[3];
    const uint32_t vectorField = (command >> 15) & 3;
    if (vectorField == 3)
        irVector(vector);
    else
        vectorOf(int(vectorField), vector);

    int16_t odd[9];
    const int16_t* matrix = rotation;
    switch ((command >> 17) & 3) {
    case 0: break;
    case 1: matrix = lightMatrix; break;
    case 2: matrix = colourMatrixRows; break;
    default: {
        // The missing fourth matrix: what the engine's wiring gives in its place.
        const int16_t r = int16_t(rgbc[0] << 4);
        const int16_t fixed[9] = {int16_t(-r), r,           ir[0],       rotation[2], rotation[2],
                                  rotation[2], rotation[4], rotation[4], rotation[4]};
        for (int i = 0; i < 9; ++i)
            odd[i] = fixed[i];
        matrix = odd;
    }
    }

    switch ((command >> 13) & 3) {
    case 0: multiply(matrix, vector, translation); return;
    case 1: multiply(matrix, vector, background); return;
    case 2: multiplyFarColour(matrix, vector); return;
    default: multiply(matrix, vector, nullptr); return;
    }
}

void Gte::ncds(uint32_t)
{
    normalColour(0, true, true);
}

void Gte::ncdt(uint32_t)
{
    for (int k = 0; k < 3; ++k)
        normalColour(k, true, true);
}

void Gte::nccs(uint32_t)
{
    normalColour(0, true, false);
}

void Gte::ncct(uint32_t)
{
    for (int k = 0; k < 3; ++k)
        normalColour(k, true, false);
}

void Gte::ncs(uint32_t)
{
    normalColour(0, false, false);
}

void Gte::nct(uint32_t)
{
    for (int k = 0; k < 3; ++k)
        normalColour(k, false, false);
}

void Gte::sqr(uint32_t)
{
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, int64_t(int32_t(ir[n]) * ir[n]));
}

void Gte::avsz3(uint32_t)
{
    averageZ(int64_t(sz[1]) + sz[2] + sz[3], zsf3);
}

void Gte::avsz4(uint32_t)
{
    averageZ(int64_t(sz[0]) + sz[1] + sz[2] + sz[3], zsf4);
}

void Gte::gpf(uint32_t)
{
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, int64_t(int32_t(ir[n]) * ir[0]));
    pushColour();
}

void Gte::gpl(uint32_t)
{
    for (int n = 1; n <= 3; ++n)
        setMacIr(n, (int64_t(mac[n]) << sf) + int32_t(ir[n]) * ir[0]);
    pushColour();
}

} // namespace qv
