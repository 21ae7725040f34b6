#include "world/sun/recorded_sun.h"

#include "core/sun_record.h"
#include "cpu/gte.h"
#include "world/sun/sun_gte.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

constexpr uint32_t lawRtps = 0x180001;
constexpr uint32_t lawRtpt = 0x280030;
constexpr uint32_t lawRotateIr = 0x49E012; // MVMVA: RT x IR, no translation, sf = 1

// The record's values come from a file: the title's arithmetic wraps at 32 bits and its
// shifter takes only the low five bits of a count.
int32_t lawAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t lawSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t lawMul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
int32_t lawShr(int32_t a, int32_t count)
{
    return a >> (count & 31);
}
int32_t lawShl(int32_t a, int32_t count)
{
    return int32_t(uint32_t(a) << (count & 31));
}

// A private unit loaded with a rotation, a translation and the camera's screen values.
struct LawUnit {
    LawUnit(const int16_t rt[3][3], const int32_t tr[3], const SunCamera& camera)
    {
        std::copy(&rt[0][0], &rt[0][0] + 9, &rotation[0][0]);
        std::copy(tr, tr + 3, translation);
        loadSunRotation(gte, rotation);
        loadSunTranslation(gte, translation);
        gte.writeControl(24, uint32_t(camera.ofx));
        gte.writeControl(25, uint32_t(camera.ofy));
        gte.writeControl(26, camera.h);
        ofx = camera.ofx;
        ofy = camera.ofy;
        h = int16_t(camera.h);
    }

    void rotate(const int16_t rt[3][3])
    {
        std::copy(&rt[0][0], &rt[0][0] + 9, &rotation[0][0]);
        loadSunRotation(gte, rotation);
    }

    void screen(uint32_t n, int16_t& x, int16_t& y) const
    {
        const uint32_t xy = gte.readData(12 + n);
        x = int16_t(xy);
        y = int16_t(xy >> 16);
    }

    // The source of a vector projected into SZ register n (16 to 19).
    SunSource source(const int16_t vector[3], uint32_t szRegister) const
    {
        SunSource s;
        s.present = 1;
        std::copy(vector, vector + 3, s.vector);
        s.sz = int16_t(gte.readData(szRegister));
        std::copy(&rotation[0][0], &rotation[0][0] + 9, s.rt);
        std::copy(translation, translation + 3, s.tr);
        s.ofx = ofx;
        s.ofy = ofy;
        s.h = h;
        return s;
    }

    Gte gte;
    int16_t rotation[3][3] = {};
    int32_t translation[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    int16_t h = 0;
};

SunPrim lawPrimitive(uint8_t part, uint16_t palette, uint16_t page, int32_t shade)
{
    SunPrim p;
    p.part = part;
    p.palette = palette;
    p.page = page;
    std::fill(p.colour, p.colour + 3, uint8_t(shade));
    return p;
}

void lawTexture(SunPrim& p, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1)
{
    const uint8_t u[4] = {u0, u1, u0, u1};
    const uint8_t v[4] = {v0, v0, v1, v1};
    std::copy(u, u + 4, p.u);
    std::copy(v, v + 4, p.v);
}

void lawCorners(SunPrim& p, const int32_t x[4], const int32_t y[4])
{
    for (int i = 0; i < 4; ++i) {
        p.x[i] = int16_t(x[i]);
        p.y[i] = int16_t(y[i]);
    }
}

void lawDisc(const SunRecord& record, const SunCamera& camera, SunLawDraw& draw)
{
    LawUnit unit(camera.rt, camera.tr, camera);
    for (uint32_t i = 0; i < 3; ++i)
        loadSunVector(unit.gte, i, record.discCorners[i]);
    unit.gte.execute(lawRtpt);
    SunPrim p = lawPrimitive(SunPrim::sunBody, record.discPalette, record.discPage, record.discGrey);
    for (uint32_t i = 0; i < 3; ++i) {
        unit.screen(i, p.x[i], p.y[i]);
        p.source[i] = unit.source(record.discCorners[i], 17 + i);
    }
    loadSunVector(unit.gte, 0, record.discCorners[3]);
    unit.gte.execute(lawRtps);
    unit.screen(2, p.x[3], p.y[3]);
    p.source[3] = unit.source(record.discCorners[3], 19);
    lawTexture(p, record.discU0, record.discV0, record.discU1, record.discV1);
    draw.prims.push_back(p);
}

void lawRays(const SunRecord& record, const SunCamera& camera, int32_t sx, int32_t sy, int32_t s,
             const SunSource& sunSource, SunLawDraw& draw)
{
    int32_t i = lawSub(record.glowFrom, s);
    if (i <= 0)
        return;
    i = lawShr(i, record.glowShift);
    const int32_t shade = lawAdd(i, record.glowGrey);
    const int16_t j = int16_t(lawSub(0, lawAdd(record.glowSide, i)));

    int16_t turn[3][3];
    sunRotation(0, 0, int16_t(lawAdd(lawMul(sx, record.glowTurnX), lawMul(sy, record.glowTurnY))), turn);
    int16_t quarter[3][3];
    sunRotation(0, 0, record.glowQuarter, quarter);
    const int32_t tr[3] = {sx, sy, camera.h};
    LawUnit unit(turn, tr, camera);

    const int16_t vectors[3][3] = {{j, j, 0}, {0, j, 0}, {j, 0, 0}};
    for (int r = 0; r < 4; ++r) {
        if (r > 0) {
            // RT x Q, a column of Q at a time, through the unit's own multiply.
            int16_t next[3][3];
            for (int c = 0; c < 3; ++c) {
                for (uint32_t row = 0; row < 3; ++row)
                    unit.gte.writeData(9 + row, uint32_t(int32_t(quarter[row][c])));
                unit.gte.execute(lawRotateIr);
                for (uint32_t row = 0; row < 3; ++row)
                    next[row][c] = int16_t(unit.gte.readData(9 + row));
            }
            unit.rotate(next);
        }
        for (uint32_t n = 0; n < 3; ++n)
            loadSunVector(unit.gte, n, vectors[n]);
        unit.gte.execute(lawRtpt);

        SunPrim p = lawPrimitive(SunPrim::sunBody, record.glowPalette, record.glowPage, shade);
        // Odd rays list their second and third lawCorners the other way round.
        const uint32_t order[3] = {0, r % 2 ? 2u : 1u, r % 2 ? 1u : 2u};
        for (int v = 0; v < 3; ++v) {
            unit.screen(order[v], p.x[v], p.y[v]);
            p.source[v] = unit.source(vectors[order[v]], 17 + order[v]);
        }
        p.x[3] = int16_t(sx);
        p.y[3] = int16_t(sy);
        p.source[3] = sunSource;
        lawTexture(p, record.glowU0, record.glowV0, record.glowU1, record.glowV1);
        draw.prims.push_back(p);
    }
}

void lawElement(const SunRecord& record, const SunRecord::Element& e, int32_t shade, int32_t sx, int32_t sy,
                SunLawDraw& draw)
{
    const int32_t cx = int16_t(int64_t(e.place) * sx / 4096);
    const int32_t cy = int16_t(int64_t(e.place) * sy / 4096);
    const int32_t s = e.size;
    if (e.kind >= 2) {
        const uint8_t uA = uint8_t(record.spriteU + record.spriteStride * (e.kind & 1));
        const uint8_t vA = record.spriteV;
        SunPrim p = lawPrimitive(SunPrim::lensFlare, e.palette, record.chainPage, shade);
        const int32_t x[4] = {cx - s, cx + s, cx - s, cx + s};
        const int32_t y[4] = {cy - s, cy - s, cy + s, cy + s};
        lawCorners(p, x, y);
        lawTexture(p, uA, vA, uint8_t(uA + record.spriteSize), uint8_t(vA + record.spriteSize));
        draw.prims.push_back(p);
        return;
    }
    // The lawTexture holds one quadrant, mirrored into all four: its first corner lies at
    // the element's far corner.
    const uint8_t uA = uint8_t(e.kind * record.quadrantStride + record.quadrantU);
    const uint8_t vA = record.quadrantV;
    for (int q = 0; q < 4; ++q) {
        const int32_t fx = q % 2 ? cx + s : cx - s;
        const int32_t fy = q >= 2 ? cy + s : cy - s;
        SunPrim p = lawPrimitive(SunPrim::lensFlare, e.palette, record.chainPage, shade);
        const int32_t x[4] = {fx, cx, fx, cx};
        const int32_t y[4] = {fy, fy, cy, cy};
        lawCorners(p, x, y);
        lawTexture(p, uA, vA, uint8_t(uA + record.quadrantSize), uint8_t(vA + record.quadrantSize));
        draw.prims.push_back(p);
    }
}

// Sine and cosine of an angle in the title's turns, rounded to 4096ths.
void lawSineCosine(int32_t angle, int32_t& s, int32_t& c)
{
    const bool negative = angle < 0;
    const int32_t a = int32_t((negative ? -int64_t(angle) : int64_t(angle)) & 0xFFF);
    const double radians = 2.0 * 3.14159265358979323846 * a / 4096.0;
    s = int32_t(std::lround(std::sin(radians) * 4096.0));
    c = int32_t(std::lround(std::cos(radians) * 4096.0));
    if (negative)
        s = -s;
}

} // namespace

void sunRotation(int32_t x, int32_t y, int32_t z, int16_t m[3][3])
{
    int32_t sx, cx, sy, cy, sz, cz;
    lawSineCosine(x, sx, cx);
    lawSineCosine(y, sy, cy);
    lawSineCosine(z, sz, cz);
    m[0][0] = int16_t(cy * cz >> 12);
    m[0][1] = int16_t(-(cy * sz) >> 12);
    m[0][2] = int16_t(sy);
    m[1][0] = int16_t((cx * sz >> 12) + (sx * (sy * cz >> 12) >> 12));
    m[1][1] = int16_t((cx * cz >> 12) - (sx * (sy * sz >> 12) >> 12));
    m[1][2] = int16_t(-(sx * cy) >> 12);
    m[2][0] = int16_t((sx * sz >> 12) - (cx * (sy * cz >> 12) >> 12));
    m[2][1] = int16_t((sx * cz >> 12) + (cx * (sy * sz >> 12) >> 12));
    m[2][2] = int16_t(cx * cy >> 12);
}

bool projectRecordedSun(const SunRecord& record, const SunCamera& camera, SunLawDraw& draw, SunLawStatus* status)
{
    draw.prims.clear();
    draw.reason.clear();
    draw.skyGlow = 0.0f;
    SunLawStatus unused;
    SunLawStatus& st = status ? *status : unused;
    st = SunLawStatus{};

    if (!record.hasRules) {
        draw.reason = "the title's record has no rules for its sun";
        return false;
    }
    if (!record.hasLight) {
        draw.reason = "the record has no light: no vector to project";
        return false;
    }

    LawUnit sun(camera.rt, camera.tr, camera);
    loadSunVector(sun.gte, 0, record.lightVector);
    if (sun.gte.execute(lawRtps) & Gte::flagError) {
        draw.reason = "the sun's projection raised the GTE's error flag";
        return false;
    }
    int16_t x, y;
    sun.screen(2, x, y);
    const int32_t sx = x, sy = y;
    const int32_t s = std::abs(sx) + std::abs(sy);
    st.sx = sx;
    st.sy = sy;
    st.s = s;
    st.inside = std::abs(sx) < lawAdd(record.windowA, camera.halfWidth) && std::abs(sy) < record.windowB;
    if (camera.requireInside && !st.inside) {
        draw.reason = "outside the window the title draws its sun in";
        return false;
    }

    int32_t k = record.span >= 1 ? lawShl(lawSub(record.span, s), 12) / record.span : 0;
    st.k = k;
    const SunSource sunSource = sun.source(record.lightVector, 19);

    if (record.drawsDisc)
        lawDisc(record, camera, draw);
    lawRays(record, camera, sx, sy, s, sunSource, draw);

    if (record.afterGrey == 0)
        return true;

    const bool pastGrey = k > record.greyFrom;
    if (pastGrey && record.afterGrey != 1)
        draw.skyGlow = float(lawShr(lawMul(lawMul(lawSub(k, record.greyFrom), record.skyMul), 2), 16));
    if (pastGrey) {
        if (record.afterGrey == 1) {
            SunPrim p = lawPrimitive(SunPrim::sunGlare, 0, record.greyPage,
                                     lawShr(lawMul(lawSub(k, record.greyFrom), record.greyMul), record.greyShift));
            p.rect = 1;
            p.x[0] = record.greyRect[0];
            p.y[0] = record.greyRect[1];
            p.x[1] = record.greyRect[2];
            p.y[1] = record.greyRect[3];
            draw.prims.push_back(p);
        }
        if (k > record.foldAt)
            k = lawSub(record.foldA, lawMul(k, record.foldB));
    }

    const int32_t m = lawAdd(record.chainBase, lawShr(lawSub(k, record.brightnessAt), record.brightnessShift));
    const int32_t o = camera.chainLevel >= 0 ? camera.chainLevel : camera.noChain ? 0 : std::min(m, record.chainCap);
    st.chainComputed = m;
    st.chainUsed = o;
    if (o <= 0)
        return true;
    for (const SunRecord::Element& e : record.elements) {
        const int32_t d = o - e.threshold;
        if (d > 0)
            lawElement(record, e, d, sx, sy, draw);
    }
    return true;
}

} // namespace qv
