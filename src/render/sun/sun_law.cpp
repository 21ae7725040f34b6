#include "render/sun/sun_law.h"

#include "base/format_text.h"
#include "console/draw_cmd.h"
#include "core/scene_parts.h"
#include "render/capture/capture_records.h"
#include "world/sun/recorded_sun.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

std::string describeDraw(const DrawCmd& d)
{
    const auto x = [&](int i) { return d.vertices[i].x - d.offsetX; };
    const auto y = [&](int i) { return d.vertices[i].y - d.offsetY; };
    return strprintf("palette %u,%u uv %u,%u corners %d,%d %d,%d %d,%d %d,%d grey %u", unsigned(d.clutX),
                     unsigned(d.clutY), unsigned(d.vertices[0].u), unsigned(d.vertices[0].v), x(0), y(0), x(1), y(1),
                     x(2), y(2), x(3), y(3), unsigned(d.vertices[0].r));
}

uint32_t paletteX(const SunPrim& p)
{
    return (p.palette & 0x3Fu) * 16;
}

uint32_t paletteY(const SunPrim& p)
{
    return (p.palette >> 6) & 0x1FFu;
}

// The law draws every primitive semi-transparent in its page's mode; the draw's blend is
// that mode plus 1.
uint8_t blendOf(const SunPrim& p)
{
    return uint8_t((p.page >> 5 & 3) + 1);
}

bool isCandidate(const SunPrim& p, const DrawCmd& d)
{
    if (p.shaded)
        return d.depth == 0;
    if (paletteX(p) != d.clutX || paletteY(p) != d.clutY)
        return false;
    if ((p.page & 15u) * 64 != d.pageX || ((p.page >> 4) & 1u) * 256 != d.pageY)
        return false;
    for (int j = 0; j < 4; ++j)
        if (p.u[j] != d.vertices[j].u || p.v[j] != d.vertices[j].v)
            return false;
    return true;
}

int32_t cornerTerm(const SunPrim& p, const DrawCmd& d, int j)
{
    return std::max(std::abs(p.x[j] + d.offsetX - d.vertices[j].x), std::abs(p.y[j] + d.offsetY - d.vertices[j].y));
}

int32_t colourGap(const uint8_t* law, const DrawVertex& v)
{
    return std::max(
        {std::abs(int(law[0]) - int(v.r)), std::abs(int(law[1]) - int(v.g)), std::abs(int(law[2]) - int(v.b))});
}

bool holdsProjection(const SunSource& s, const CaptureVertex& v, const CaptureTransform& t)
{
    return v.x == s.vector[0] && v.y == s.vector[1] && v.z == s.vector[2] && v.sz == uint16_t(s.sz) &&
           std::equal(std::begin(s.rt), std::end(s.rt), t.rotation) &&
           std::equal(std::begin(s.tr), std::end(s.tr), t.translation) && t.ofx == s.ofx && t.ofy == s.ofy &&
           t.h == uint16_t(s.h);
}

// The game's records behind the paired draw's corners, each against the law's source.
void checkCorners(const SunPrim& p, size_t draw, const SunLawRecords& records, SunLawMatch& match)
{
    if (draw >= records.corners.size())
        return;
    for (int j = 0; j < 4; ++j) {
        if (!p.source[j].present)
            continue;
        const int32_t index = records.corners[draw][size_t(j)];
        if (index < 0 || size_t(index) >= records.vertices.size())
            continue;
        const CaptureVertex& v = records.vertices[size_t(index)];
        if (v.transform >= records.transforms.size())
            continue;
        ++match.projected;
        if (holdsProjection(p.source[j], v, records.transforms[v.transform]))
            ++match.gameOwn;
        else
            match.addMiss("law " + describeLawSprite(p) + ": corner " + std::to_string(j) +
                          " is not the point the game's record holds");
    }
}

} // namespace

void SunLawMatch::addMiss(const std::string& text)
{
    if (firstDifference.empty())
        firstDifference = text;
    if (misses.size() < missLimit)
        misses.push_back(text);
}

bool isPlainRect(const SunPrim& p)
{
    return p.rect != 0 && !p.shaded;
}

std::string describeLawSprite(const SunPrim& p)
{
    if (isPlainRect(p))
        return strprintf("rect %d,%d %dx%d grey %u", int(p.x[0]), int(p.y[0]), int(p.x[1]), int(p.y[1]),
                         unsigned(p.colour[0]));
    return strprintf("%s palette %u,%u uv %u,%u corners %d,%d %d,%d %d,%d %d,%d grey %u", partName(p.part), paletteX(p),
                     paletteY(p), unsigned(p.u[0]), unsigned(p.v[0]), int(p.x[0]), int(p.y[0]), int(p.x[1]),
                     int(p.y[1]), int(p.x[2]), int(p.y[2]), int(p.x[3]), int(p.y[3]), unsigned(p.colour[0]));
}

SunLawMatch checkSunLaw(const SunLawDraw& lawDraw, const std::vector<const DrawCmd*>& sunDraws,
                        const std::vector<DrawCmd>& frameDraws, const SunLawRecords* records)
{
    const std::vector<SunPrim>& law = lawDraw.prims;
    SunLawMatch match;
    match.law = uint32_t(law.size());
    match.game = uint32_t(sunDraws.size());
    match.lawOfGame.assign(sunDraws.size(), -1);
    match.gameOfLaw.assign(law.size(), -1);
    match.frameOfLaw.assign(law.size(), -1);
    std::vector<bool> paired(law.size(), false);

    for (size_t n = 0; n < sunDraws.size(); ++n) {
        const DrawCmd& d = *sunDraws[n];
        if (d.kind != DrawCmd::quad) {
            ++match.gameAlone;
            match.addMiss("the game's " + describeDraw(d) + " is not a quad");
            continue;
        }
        int32_t winner = -1, best = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < law.size(); ++i) {
            if (paired[i] || isPlainRect(law[i]) || !isCandidate(law[i], d))
                continue;
            int32_t distance = 0;
            for (int j = 0; j < 4; ++j)
                distance += cornerTerm(law[i], d, j);
            if (distance < best) {
                best = distance;
                winner = int32_t(i);
            }
        }
        if (winner < 0) {
            ++match.gameAlone;
            match.addMiss("the game's " + describeDraw(d) + " has no sprite of the law's");
            continue;
        }
        const SunPrim& p = law[size_t(winner)];
        paired[size_t(winner)] = true;
        match.lawOfGame[n] = winner;
        match.gameOfLaw[size_t(winner)] = int32_t(n);
        ++match.paired;
        int32_t corner = 0, colour = 0;
        for (int j = 0; j < 4; ++j)
            corner = std::max(corner, cornerTerm(p, d, j));
        if (p.shaded) {
            for (int j = 0; j < 4; ++j)
                colour = std::max(colour, colourGap(p.vertexColour[j], d.vertices[j]));
        } else {
            colour = colourGap(p.colour, d.vertices[0]);
        }
        if (records)
            checkCorners(p, n, *records, match);
        match.worstPixels = std::max(match.worstPixels, corner);
        match.worstLevels = std::max(match.worstLevels, colour);
        if (corner == 0 && colour == 0 && blendOf(p) == d.blend)
            ++match.identical;
        else
            match.addMiss("law " + describeLawSprite(p) + " against the game's " + describeDraw(d) +
                          (blendOf(p) != d.blend ? ", another blend" : ""));
    }

    // The grey is a plain rectangle the game draws among its other draws, not one it
    // marks as the sun's: it is looked for in the whole frame.
    for (size_t i = 0; i < law.size(); ++i) {
        const SunPrim& p = law[i];
        if (!isPlainRect(p))
            continue;
        for (size_t at = 0; at < frameDraws.size(); ++at) {
            const DrawCmd& d = frameDraws[at];
            if (d.kind != DrawCmd::rectangle || d.depth != 0 || d.vertices[0].x - d.offsetX != p.x[0] ||
                d.vertices[0].y - d.offsetY != p.y[0] || d.width != p.x[1] || d.height != p.y[1])
                continue;
            ++match.game;
            paired[i] = true;
            match.frameOfLaw[i] = int32_t(at);
            ++match.paired;
            const int32_t colour = colourGap(p.colour, d.vertices[0]);
            match.worstLevels = std::max(match.worstLevels, colour);
            if (colour == 0 && blendOf(p) == d.blend)
                ++match.identical;
            else
                match.addMiss("law " + describeLawSprite(p) + " against the game's grey " +
                              std::to_string(d.vertices[0].r));
            break;
        }
    }

    for (size_t i = 0; i < law.size(); ++i) {
        if (paired[i])
            continue;
        ++match.lawAlone;
        match.addMiss("the law's " + describeLawSprite(law[i]) + " has no primitive of the game's");
    }
    return match;
}

std::string describeSunLawMatch(const SunLawMatch& m)
{
    std::string text = formatCut(200,
                                 "law %u sprites, game %u: %u paired, %u identical; %u the law's alone, %u the game's; "
                                 "the worst pair %d px and %d levels apart",
                                 m.law, m.game, m.paired, m.identical, m.lawAlone, m.gameAlone, m.worstPixels,
                                 m.worstLevels);
    if (m.projected != 0)
        text += "; " + std::to_string(m.gameOwn) + " of " + std::to_string(m.projected) +
                " projected corners the game's own records";
    if (!m.firstDifference.empty())
        text += "; first: " + m.firstDifference;
    return text;
}

} // namespace qv
