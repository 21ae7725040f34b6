#include "render/sun_law.h"

#include "base/format_text.h"
#include "console/draw_cmd.h"
#include "core/scene_parts.h"
#include "render/capture/capture_records.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qv {

namespace {

std::string describeDraw(const DrawCmd& d)
{
    const auto x = [&](int i) { return d.vertices[i].x - d.offsetX; };
    const auto y = [&](int i) { return d.vertices[i].y - d.offsetY; };
    return formatText("palette %u,%u uv %u,%u corners %d,%d %d,%d %d,%d %d,%d grey %u", unsigned(d.clutX),
                      unsigned(d.clutY), unsigned(d.vertices[0].u), unsigned(d.vertices[0].v), x(0), y(0), x(1), y(1),
                      x(2), y(2), x(3), y(3), unsigned(d.vertices[0].r));
}

uint32_t paletteX(const SunLawSprite& s)
{
    return (s.palette & 0x3Fu) * 16;
}

uint32_t paletteY(const SunLawSprite& s)
{
    return (s.palette >> 6) & 0x1FFu;
}

bool isCandidate(const SunLawSprite& s, const DrawCmd& d)
{
    if (s.shaded)
        return d.depth == 0;
    if (paletteX(s) != d.clutX || paletteY(s) != d.clutY)
        return false;
    if ((s.page & 15u) * 64 != d.pageX || ((s.page >> 4) & 1u) * 256 != d.pageY)
        return false;
    for (int j = 0; j < 4; ++j)
        if (s.u[j] != d.vertices[j].u || s.v[j] != d.vertices[j].v)
            return false;
    return true;
}

int32_t cornerTerm(const SunLawSprite& s, const DrawCmd& d, int j)
{
    return std::max(std::abs(s.cornerX[j] + d.offsetX - d.vertices[j].x),
                    std::abs(s.cornerY[j] + d.offsetY - d.vertices[j].y));
}

int32_t colourGap(const uint8_t* law, const DrawVertex& v)
{
    return std::max(
        {std::abs(int(law[0]) - int(v.r)), std::abs(int(law[1]) - int(v.g)), std::abs(int(law[2]) - int(v.b))});
}

bool holdsProjection(const SunLawSprite::CornerProjection& p, const CaptureVertex& v, const CaptureTransform& t)
{
    return v.x == p.x && v.y == p.y && v.z == p.z && v.sz == p.sz &&
           std::equal(std::begin(p.rotation), std::end(p.rotation), t.rotation) &&
           std::equal(std::begin(p.translation), std::end(p.translation), t.translation) && t.ofx == p.ofx &&
           t.ofy == p.ofy && t.h == p.h;
}

} // namespace

void SunLawNotes::add(SunLawCheck& check, const std::string& text)
{
    if (check.firstNote.empty())
        check.firstNote = text;
    if (check.notes.size() < SunLawCheck::noteLimit)
        check.notes.push_back(text);
}

std::string describeLawSprite(const SunLawSprite& s)
{
    if (s.rect)
        return formatText("rect %d,%d %dx%d grey %u", int(s.cornerX[0]), int(s.cornerY[0]), int(s.cornerX[1]),
                          int(s.cornerY[1]), unsigned(s.red));
    const ScenePart* row = s.part != 0 ? partRow(s.part) : nullptr;
    return formatText("%s palette %u,%u uv %u,%u corners %d,%d %d,%d %d,%d %d,%d grey %u", row ? row->name : "none",
                      paletteX(s), paletteY(s), unsigned(s.u[0]), unsigned(s.v[0]), int(s.cornerX[0]),
                      int(s.cornerY[0]), int(s.cornerX[1]), int(s.cornerY[1]), int(s.cornerX[2]), int(s.cornerY[2]),
                      int(s.cornerX[3]), int(s.cornerY[3]), unsigned(s.red));
}

SunLawCheck checkSunLaw(const std::vector<SunLawSprite>& law, const std::vector<const DrawCmd*>& sunDraws,
                        const DrawCmd* frameDraws, size_t frameDrawCount, const SunLawRecords* records)
{
    SunLawCheck check;
    check.lawSprites = uint32_t(law.size());
    check.gameDraws = uint32_t(sunDraws.size());
    check.lawOfDraw.assign(sunDraws.size(), -1);
    check.drawOfSprite.assign(law.size(), -1);
    std::vector<bool> paired(law.size(), false);

    for (size_t n = 0; n < sunDraws.size(); ++n) {
        const DrawCmd& d = *sunDraws[n];
        if (d.kind != DrawCmd::quad) {
            ++check.gameAlone;
            SunLawNotes::add(check, "the game's " + describeDraw(d) + " is not a quad");
            continue;
        }
        int32_t winner = -1, best = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < law.size(); ++i) {
            if (paired[i] || law[i].rect || !isCandidate(law[i], d))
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
            ++check.gameAlone;
            SunLawNotes::add(check, "the game's " + describeDraw(d) + " has no sprite of the law's");
            continue;
        }
        const SunLawSprite& s = law[size_t(winner)];
        paired[size_t(winner)] = true;
        check.lawOfDraw[n] = winner;
        ++check.paired;
        int32_t corner = 0, colour = 0;
        for (int j = 0; j < 4; ++j)
            corner = std::max(corner, cornerTerm(s, d, j));
        if (s.shaded) {
            for (int j = 0; j < 4; ++j)
                colour = std::max(colour, colourGap(s.cornerColours[j], d.vertices[j]));
        } else {
            const uint8_t flat[3] = {s.red, s.green, s.blue};
            colour = colourGap(flat, d.vertices[0]);
        }
        if (records && n < records->corners.size()) {
            for (int j = 0; j < 4; ++j) {
                if (!s.projections[j].linked)
                    continue;
                const int32_t index = records->corners[n][size_t(j)];
                if (index < 0 || size_t(index) >= records->vertices.size())
                    continue;
                const CaptureVertex& v = records->vertices[size_t(index)];
                if (v.transform >= records->transforms.size())
                    continue;
                ++check.cornersTested;
                if (holdsProjection(s.projections[j], v, records->transforms[v.transform]))
                    ++check.cornersMatching;
                else
                    SunLawNotes::add(check, "law " + describeLawSprite(s) + ": corner " + std::to_string(j) +
                                                " is not the point the game's record holds");
            }
        }
        check.worstCorner = std::max(check.worstCorner, corner);
        check.worstColour = std::max(check.worstColour, colour);
        if (corner == 0 && colour == 0 && s.blend() == d.blend)
            ++check.identical;
        else
            SunLawNotes::add(check, "law " + describeLawSprite(s) + " against the game's " + describeDraw(d) +
                                        (s.blend() != d.blend ? ", another blend" : ""));
    }

    for (size_t i = 0; i < law.size(); ++i) {
        const SunLawSprite& s = law[i];
        if (!s.rect)
            continue;
        ++check.gameDraws;
        const DrawCmd* found = nullptr;
        size_t at = 0;
        for (; at < frameDrawCount; ++at) {
            const DrawCmd& d = frameDraws[at];
            if (d.kind == DrawCmd::rectangle && d.depth == 0 && d.vertices[0].x - d.offsetX == s.cornerX[0] &&
                d.vertices[0].y - d.offsetY == s.cornerY[0] && d.width == s.cornerX[1] && d.height == s.cornerY[1]) {
                found = &d;
                break;
            }
        }
        if (!found) {
            --check.gameDraws;
            continue;
        }
        paired[i] = true;
        check.drawOfSprite[i] = int32_t(at);
        ++check.paired;
        const uint8_t flat[3] = {s.red, s.green, s.blue};
        const int32_t colour = colourGap(flat, found->vertices[0]);
        check.worstColour = std::max(check.worstColour, colour);
        if (colour == 0 && s.blend() == found->blend)
            ++check.identical;
        else
            SunLawNotes::add(check, "law " + describeLawSprite(s) + " against the game's grey " +
                                        std::to_string(found->vertices[0].r));
    }

    for (size_t i = 0; i < law.size(); ++i) {
        if (paired[i])
            continue;
        ++check.lawAlone;
        SunLawNotes::add(check, "the law's " + describeLawSprite(law[i]) + " has no primitive of the game's");
    }
    return check;
}

} // namespace qv
