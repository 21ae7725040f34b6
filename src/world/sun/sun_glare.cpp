#include "world/sun/sun_glare.h"

#include "core/sun_record.h"
#include "cpu/gte.h"
#include "world/sun/recorded_sun.h"
#include "world/sun/sun_gte.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

constexpr int32_t maxRingPoints = 65536;
constexpr uint32_t glareRtps = 0x180001;
constexpr uint32_t glareDpcs = 0x780010;
constexpr uint32_t glareRotate = 0x480012; // MVMVA: RT x V0 + TR, sf = 1

// The record's values come from a file: the arithmetic wraps at 32 bits and shift counts
// keep their low five bits, as the console's do.
int32_t glareMul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
int32_t glareSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t glareAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t glareShr(int32_t a, int32_t count)
{
    return a >> (count & 31);
}

// The title's 12-bit sine and cosine, rounded to 4096ths.
int32_t sine4096(int32_t angle)
{
    return int32_t(std::lround(std::sin(6.283185307179586 * (angle & 0xFFF) / 4096.0) * 4096.0));
}
int32_t cosine4096(int32_t angle)
{
    return int32_t(std::lround(std::cos(6.283185307179586 * (angle & 0xFFF) / 4096.0) * 4096.0));
}

enum GlareField {
    gCeiling,
    gHalveAt,
    gSize,
    gNarrowBelow,
    gNarrowShift,
    gHeldAt,
    gWindowX,
    gWindowY,
    gCueShift,
    gPoints,
    gStep,
    gWobbleStep,
    gWobbleShift,
    gFirstShift,
    gPhaseMask,
    gPhaseStride,
    gHubMask,
    gHubStride,
    gHubShift,
};

bool fail(SunLawDraw& draw, const char* reason)
{
    draw.reason = reason;
    return false;
}

} // namespace

bool buildSunGlare(const SunRecord& record, const SunCamera& camera, SunLawDraw& draw, GlareStatus* status)
{
    const int32_t* g = record.glare;
    if (!record.glareRules)
        return fail(draw, "the record has no rules for the glare");
    if (record.turnBits() == 0)
        return fail(draw, "the record's finer table is not a power of two from 4,096 to 32,768 a turn");
    if (g[gPoints] <= 0)
        return fail(draw, "the record's ring has no points");
    // A crafted record could ask for billions; the title's rings hold a few dozen.
    if (g[gPoints] > maxRingPoints)
        return fail(draw, "the record's ring has more than 65,536 points");

    GlareStatus unused;
    GlareStatus& st = status ? *status : unused;
    st = GlareStatus{};

    int32_t s = 0;
    int16_t vector[3];
    if (camera.vectorGiven && camera.mirroredHeight >= 0) {
        s = camera.mirroredHeight;
        std::copy(camera.mirroredVector, camera.mirroredVector + 3, vector);
    } else {
        if (!record.hasLight)
            return fail(draw, "the record has no light");
        if (camera.mirroredHeight < 0) {
            if (camera.height > g[gCeiling])
                return fail(draw, "the camera is above the glare's ceiling");
            s = glareSub(camera.height, record.lightVector[1]);
        } else {
            s = camera.mirroredHeight;
        }
        vector[0] = record.lightVector[0];
        vector[1] = int16_t(s);
        vector[2] = record.lightVector[2];
        if (s >= g[gHalveAt])
            for (int16_t& v : vector)
                v = int16_t(v >> 1);
    }
    st.halved = s >= g[gHalveAt];

    Gte sun;
    loadSunRotation(sun, camera.mirrorGiven ? camera.mirrorRT : camera.rt);
    loadSunTranslation(sun, camera.mirrorGiven ? camera.mirrorTR : camera.tr);
    sun.writeControl(24, uint32_t(camera.ofx));
    sun.writeControl(25, uint32_t(camera.ofy));
    sun.writeControl(26, camera.h);
    loadSunVector(sun, 0, vector);
    if (sun.execute(glareRtps) & Gte::flagError)
        return fail(draw, "the mirrored sun's projection raised the GTE's error flag");
    const uint32_t xy = sun.readData(14);
    const int32_t sx = int16_t(xy);
    const int32_t sy = int16_t(xy >> 16);

    const int32_t axis = glareMul(camera.h, g[gSize]) / 4096;
    int32_t narrowAxis = axis;
    if (s < g[gNarrowBelow]) {
        // The shift of a negative product truncates toward zero, as a division would.
        const int64_t product = int64_t(glareMul(glareSub(axis, axis / 3), s));
        const int64_t shifted = product < 0 ? -((-product) >> (g[gNarrowShift] & 31))
                                            : product >> (g[gNarrowShift] & 31);
        narrowAxis = glareAdd(axis / 3, int32_t(shifted));
    } else {
        s = std::min(s, g[gHeldAt]);
    }
    st.mirroredHeight = s;
    st.sx = sx;
    st.sy = sy;
    st.axis = axis;
    st.narrowAxis = narrowAxis;
    if (std::abs(sx) > glareAdd(axis, g[gWindowX]) || std::abs(sy) > glareAdd(axis, g[gWindowY]))
        return fail(draw, "the mirrored sun is outside the glare's window");

    const int32_t cue = glareShr(s, g[gCueShift]);
    uint8_t hub[3];
    if (camera.hubGiven) {
        std::copy(camera.hubGivenColour, camera.hubGivenColour + 3, hub);
    } else if (record.hubColourKnown) {
        Gte cueUnit;
        cueUnit.writeData(6, uint32_t(record.hubColour[0]) | uint32_t(record.hubColour[1]) << 8 |
                                 uint32_t(record.hubColour[2]) << 16);
        cueUnit.writeData(8, uint32_t(cue));
        cueUnit.execute(glareDpcs);
        const uint32_t rgb = cueUnit.readData(22);
        for (int i = 0; i < 3; ++i)
            hub[i] = uint8_t(rgb >> (8 * i));
    } else {
        return fail(draw, "no colour to cue the glare's centre from");
    }
    st.cue = cue;
    std::copy(hub, hub + 3, st.hub);
    st.counter = camera.counter;

    int16_t roll[3][3];
    record.rollMatrix(0, 0, glareSub(0, camera.roll), roll);
    int16_t ellipse[3][3] = {};
    for (int r = 0; r < 3; ++r) {
        ellipse[r][0] = int16_t(glareMul(roll[r][0], narrowAxis) >> 12);
        ellipse[r][1] = int16_t(glareMul(roll[r][1], axis) >> 12);
    }
    Gte ring;
    loadSunRotation(ring, ellipse);
    const int32_t centre[3] = {sx, sy, 0};
    loadSunTranslation(ring, centre);

    const int32_t swing = (glareMul(camera.counter & g[gHubMask], g[gHubStride])) & 0xFFF;
    const int16_t hx = int16_t(glareAdd(sx, glareShr(cosine4096(swing), g[gHubShift])));
    const int16_t hy = int16_t(sy);

    // The ring's points, the first repeated at the end.
    const int32_t count = g[gPoints];
    const int32_t phase = glareMul(camera.counter & g[gPhaseMask], g[gPhaseStride]) & 0xFFF;
    std::vector<std::pair<int16_t, int16_t>> ring2d;
    ring2d.reserve(size_t(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        int16_t v[3] = {0, 0, 0};
        if (i == 0) {
            v[0] = int16_t(int16_t(sine4096(phase)) >> (g[gFirstShift] & 31));
            v[1] = 4096;
        } else {
            const int32_t theta = glareMul(i, g[gStep]) & 0xFFF;
            const int32_t phi = glareAdd(phase, glareMul(i, g[gWobbleStep])) & 0xFFF;
            v[0] = int16_t(sine4096(theta) + (int16_t(sine4096(phi)) >> (g[gWobbleShift] & 31)));
            v[1] = int16_t(cosine4096(theta));
        }
        loadSunVector(ring, 0, v);
        ring.execute(glareRotate);
        ring2d.emplace_back(int16_t(ring.readData(9)), int16_t(ring.readData(10)));
    }
    ring2d.push_back(ring2d.front());

    std::vector<SunPrim> quads;
    for (int32_t i = 0; count > 1; i += 2) {
        SunPrim p;
        p.part = SunPrim::sunGlare;
        p.shaded = 1;
        p.page = record.glarePage;
        std::copy(record.rim, record.rim + 3, p.colour);
        const std::pair<int16_t, int16_t> corner[4] = {ring2d[size_t(i)],
                                                       {hx, hy},
                                                       ring2d[size_t(i) + 1],
                                                       ring2d[size_t(i) + 2]};
        for (int k = 0; k < 4; ++k) {
            p.x[k] = corner[k].first;
            p.y[k] = corner[k].second;
            std::copy(k == 1 ? hub : record.rim, (k == 1 ? hub : record.rim) + 3, p.vertexColour[k]);
        }
        quads.push_back(p);
        if (i + 3 >= count)
            break;
    }
    draw.prims.insert(draw.prims.end(), quads.begin(), quads.end());
    return true;
}

} // namespace qv
