#include "render/sun/sun_law_check.h"

#include "base/format_text.h"
#include "core/title_module.h"
#include "render/capture/capture_records.h"
#include "render/sun/sun_law.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/sun/sun_glare.h"
#include "world/sun/sun_records.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr const char* kNoSunYet = "no frame has drawn the title's sun yet";
constexpr const char* kKindNames[3] = {"sun_body", "lens_flare", "sun_glare"};

// A game draw the title module calls the sun's.
struct GameSunDraw {
    const DrawCmd* command = nullptr;
    size_t index = 0;
    int kind = 0;
    std::array<int32_t, 4> records{-1, -1, -1, -1};
    std::array<uint32_t, 4> tags{};
};

// The capture flags under which a command may be one of the sun's.
bool offeredForSun(const DrawCmd& cmd)
{
    return cmd.depth != 0 || cmd.maskCheck != 0;
}

bool samePlace(const SunProfile& a, const SunProfile& b)
{
    return std::memcmp(a.where, b.where, sizeof a.where) == 0;
}

void handToStage(const SunLawCheck& check, StageFrame& stage)
{
    stage.sunRecord = check.storedRecord;
    stage.hasSunRecord = true;
    stage.sunRecordProfiles = check.sunSprites;
}

// The game's draw redrawn at the law's primitive: its corners, texture and shades.
DrawCmd drawnAsLaw(const DrawCmd& game, const SunPrim& p)
{
    DrawCmd out = game;
    for (int j = 0; j < 4; ++j) {
        DrawVertex& v = out.vertices[j];
        v.x = p.x[j] + game.offsetX;
        v.y = p.y[j] + game.offsetY;
        v.u = p.u[j];
        v.v = p.v[j];
        const uint8_t* shade = p.shaded ? p.vertexColour[j] : p.colour;
        v.r = shade[0];
        v.g = shade[1];
        v.b = shade[2];
    }
    return out;
}

// The game's grey redrawn as the law's rectangle: its corner, its size and its shade.
DrawCmd greyAsLaw(const DrawCmd& game, const SunPrim& p)
{
    DrawCmd out = game;
    out.kind = DrawCmd::rectangle;
    out.width = uint16_t(p.x[1]);
    out.height = uint16_t(p.y[1]);
    for (DrawVertex& v : out.vertices) {
        v.x = p.x[0] + game.offsetX;
        v.y = p.y[0] + game.offsetY;
        v.r = p.colour[0];
        v.g = p.colour[1];
        v.b = p.colour[2];
    }
    return out;
}

} // namespace

uint32_t sunCaptureDepth(const std::vector<uint8_t>& markedTags)
{
    uint64_t counts[3] = {};
    for (uint8_t tag : markedTags)
        if (tag < 3)
            ++counts[tag];
    if (counts[2] > counts[0] && counts[2] > counts[1])
        return 3;
    if (counts[1] > counts[0])
        return 2;
    return counts[0] > 0 ? 1 : 4;
}

std::string describeSunRecord(const SunLawCheck& check, const std::string& folderSunText)
{
    std::string text;
    if (!check.status.empty())
        text = check.status + "\n";
    if (!folderSunText.empty())
        text += "    sun record (4b): " + folderSunText + "\n";
    return text;
}

void sunStatusText(SunLawCheck& pass, const SunLawInputs& in, const SunCaptureDepths& captureDepths,
                   const std::vector<DrawCmd>& drawCommands, const SunLinks& links, uint64_t frameNumber)
{
    pass.replacementOf.clear();
    pass.lawDrawCommands.clear();
    pass.lawPrimitivesDrawn.clear();
    if (in.stage) {
        if (pass.hasStored)
            handToStage(pass, *in.stage);
        else
            in.stage->missing(StagePart::sunRecord) = kNoSunYet;
    }
    if (!in.title || !in.options)
        return;
    const SunMode mode = in.options->sunMode;
    if (mode == SunMode::game && !in.engineSkyInForce)
        return;

    // The game's sun draws, with the kept frame and GTE record behind each vertex.
    std::vector<GameSunDraw> game;
    uint32_t ofKind[3] = {}, linkedOfKind[3] = {};
    uint32_t depth = 0;
    bool anyLink = false;
    for (size_t i = 0; i < drawCommands.size(); ++i) {
        const DrawCmd& cmd = drawCommands[i];
        if (!offeredForSun(cmd))
            continue;
        const int kind = in.title->sunKindOf(cmd);
        if (kind < 1 || kind > 3)
            continue;
        ++ofKind[kind - 1];
        GameSunDraw g;
        g.command = &cmd;
        g.index = i;
        g.kind = kind;
        const auto link = links.find(cmd.sequence);
        if (link != links.end()) {
            ++linkedOfKind[kind - 1];
            const int vertices = std::min<int>(cmd.vertexCount, 4);
            for (int j = 0; j < vertices; ++j) {
                const uint32_t word = link->second[size_t(j)];
                if (word == noRecord)
                    continue;
                anyLink = true;
                g.tags[size_t(j)] = (word >> 30) + 1;
                g.records[size_t(j)] = int32_t(word & 0x3FFFFFFFu);
                if (depth == 0)
                    depth = g.tags[size_t(j)];
            }
        }
        game.push_back(g);
    }
    if (game.empty())
        return;
    if (!anyLink) {
        const uint32_t chosen = sunCaptureDepth(captureDepths.markedTags);
        depth = chosen <= 3 ? chosen : 0;
    }
    for (GameSunDraw& g : game)
        for (size_t j = 0; j < 4; ++j)
            if (g.records[j] >= 0 && g.tags[j] != depth)
                g.records[j] = -1;
    const CaptureFrame* kept = depth >= 1 && depth <= 3 ? captureDepths.kept[depth - 1] : nullptr;
    std::vector<CapturedTransform> transforms;
    if (kept) {
        transforms.reserve(kept->transforms.size());
        for (const CaptureTransform& t : kept->transforms)
            transforms.push_back(t.shownToTitle());
    }
    SunRecordView view;
    view.records = kept;
    view.transforms = &transforms;
    view.commands = &drawCommands;

    SunRecord record;
    SunCamera camera;
    SunLawDraw draw;
    std::string lawText;
    bool built = false;
    std::string reason;
    if (in.title->sunRecord(view, record, camera, reason)) {
        if (camera.drewDisc) {
            SunLawStatus st;
            built = projectRecordedSun(record, camera, draw, &st);
            lawText = camera.note + strprintf("\n      projected %d,%d (S %d, %s the record's window at a half-width "
                                              "of %d); the chain's law %d, drawn at %d; the sky's glow %.0f levels",
                                              st.sx, st.sy, st.s, st.inside ? "inside" : "outside", camera.halfWidth,
                                              st.chainComputed, st.chainUsed, double(draw.skyGlow));
        } else {
            lawText = camera.note + "\n      no disc drawn this frame: " +
                      (record.hasLight ? "the light is the last disc's" : "no light, the glare from its own record");
            draw.reason = "no disc or glare drawn this frame";
        }
        if (camera.drewGlare) {
            SunLawDraw glare;
            GlareStatus gs;
            if (buildSunGlare(record, camera, glare, &gs)) {
                draw.prims.insert(draw.prims.end(), glare.prims.begin(), glare.prims.end());
                built = true;
                lawText += strprintf("\n      the glare: the mirrored sun at %d,%d (height %d%s), axes %d x %d, cue "
                                     "%d, centre %02X%02X%02X, counter %d",
                                     gs.sx, gs.sy, gs.mirroredHeight, gs.halved ? ", halved" : "", gs.axis,
                                     gs.narrowAxis, gs.cue, unsigned(gs.hub[0]), unsigned(gs.hub[1]),
                                     unsigned(gs.hub[2]), gs.counter);
            } else {
                lawText += "\n      the glare not built: " + glare.reason;
                if (!built)
                    draw.reason = "the glare: " + glare.reason;
            }
        }
        if (built) {
            pass.storedRecord = record;
            pass.storedCamera = camera;
            pass.storedFrame = frameNumber;
        }
        reason = draw.reason;
    }
    draw.text = lawText;

    SunLawMatch match;
    if (built) {
        std::vector<const DrawCmd*> gameDraws;
        std::vector<std::array<int32_t, 4>> corners;
        for (const GameSunDraw& g : game) {
            gameDraws.push_back(g.command);
            corners.push_back(g.records);
        }
        static const std::vector<CaptureVertex> noVertices;
        static const std::vector<CaptureTransform> noTransforms;
        const SunLawRecords records{corners, kept ? kept->vertices : noVertices,
                                    kept ? kept->transforms : noTransforms};
        match = checkSunLaw(draw, gameDraws, drawCommands, &records);
        pass.hasStored = true;
        if (in.sprites)
            for (size_t n = 0; n < game.size(); ++n) {
                if (match.lawOfGame[n] < 0)
                    continue;
                const auto found = in.sprites->ofCommand.find(game[n].command->sequence);
                if (found == in.sprites->ofCommand.end() || !found->second)
                    continue;
                const SunProfile& sprite = *found->second;
                if (std::none_of(pass.sunSprites.begin(), pass.sunSprites.end(),
                                 [&](const SunProfile& s) { return samePlace(s, sprite); }))
                    pass.sunSprites.push_back(sprite);
            }
        if (in.stage) {
            handToStage(pass, *in.stage);
            in.stage->missing(StagePart::sunRecord) = nullptr;
        }
        if (draw.skyGlow >= 0.0f && in.engineSkyInForce && in.engineSky)
            in.engineSky->setGlow(int(draw.skyGlow));
    }

    if (mode == SunMode::modern) {
        if (built) {
            pass.replacementOf.assign(drawCommands.size(), -1);
            for (size_t n = 0; n < game.size(); ++n) {
                const int32_t partner = match.lawOfGame[n];
                if (partner < 0) {
                    ++pass.gameWithoutLawSprite;
                    continue;
                }
                const SunPrim& p = draw.prims[size_t(partner)];
                pass.lawDrawCommands.push_back(drawnAsLaw(*game[n].command, p));
                pass.replacementOf[game[n].index] = int32_t(pass.lawDrawCommands.size() - 1);
                pass.lawPrimitivesDrawn.push_back(p);
                if (in.drawnFromLaw)
                    ++(*in.drawnFromLaw)[size_t(game[n].kind - 1)];
            }
            for (size_t i = 0; i < draw.prims.size(); ++i) {
                const SunPrim& p = draw.prims[i];
                if (p.part < SunPrim::sunBody || p.part > SunPrim::sunGlare)
                    continue;
                if (isPlainRect(p)) {
                    const int32_t at = match.frameOfLaw[i];
                    if (at < 0) {
                        ++pass.lawSpritesNotDrawn;
                        continue;
                    }
                    pass.lawDrawCommands.push_back(greyAsLaw(drawCommands[size_t(at)], p));
                    pass.replacementOf[size_t(at)] = int32_t(pass.lawDrawCommands.size() - 1);
                    pass.lawPrimitivesDrawn.push_back(p);
                    ++pass.greysReplaced;
                } else if (match.gameOfLaw[i] < 0) {
                    ++pass.lawSpritesNotDrawn;
                }
            }
        } else {
            ++pass.lawNotBuiltFrames;
        }
    }

    // The account, once a frame number.
    if (pass.framesCounted != 0 && frameNumber == pass.lastFrame)
        return;
    pass.lastFrame = frameNumber;
    ++pass.framesCounted;
    pass.linkedLine = "\n      linked to Seam A's records:";
    for (int k = 0; k < 3; ++k)
        pass.linkedLine += strprintf("%s %s %u of %u", k ? "," : "", kKindNames[k], linkedOfKind[k], ofKind[k]);
    std::string text = "    sun law (4b, frame " + std::to_string(frameNumber) + "): ";
    if (!built) {
        text += "not built: " + reason + " (" + std::to_string(game.size()) + " primitives of the game's)";
        ++pass.framesNotBuilt;
        if (pass.firstNotBuilt.empty())
            pass.firstNotBuilt = "frame " + std::to_string(frameNumber) + ": " + reason;
        ++pass.notBuiltReasons[reason];
    } else {
        const std::string described = describeSunLawMatch(match);
        text += described + "\n      from " + draw.text + pass.linkedLine;
        if (match.misses.size() >= 2)
            for (const std::string& miss : match.misses)
                text += "\n        miss: " + miss;
        pass.primitivesSeen += match.game;
        pass.primitivesIdentical += match.identical;
        pass.worstPixels = std::max(pass.worstPixels, match.worstPixels);
        pass.worstLevels = std::max(pass.worstLevels, match.worstLevels);
        if (match.game == match.identical && match.identical == match.law)
            ++pass.framesIdentical;
        else if (pass.firstNotIdentical.empty())
            pass.firstNotIdentical = "frame " + std::to_string(frameNumber) + ": " + described;
    }
    text += strprintf(
        "\n      since the host started: %llu frames drew a sun, %llu identical to the law, %llu not "
        "built; %llu of %llu primitives identical, the worst %d px and %d levels apart",
        static_cast<unsigned long long>(pass.framesCounted), static_cast<unsigned long long>(pass.framesIdentical),
        static_cast<unsigned long long>(pass.framesNotBuilt), static_cast<unsigned long long>(pass.primitivesIdentical),
        static_cast<unsigned long long>(pass.primitivesSeen), pass.worstPixels, pass.worstLevels);
    if (!pass.firstNotIdentical.empty())
        text += "\n      first that was not: " + pass.firstNotIdentical;
    if (!pass.firstNotBuilt.empty())
        text += "\n      first not built: " + pass.firstNotBuilt;
    for (const auto& [why, count] : pass.notBuiltReasons)
        text += "\n        not built " + std::to_string(count) + "x: " + why;
    pass.status = text;
}

} // namespace qv
