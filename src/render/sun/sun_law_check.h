#pragma once

// The title's sun law run against what the game drew each frame: the game's sun draws
// gathered, the title module's record run on its camera, the two compared, the frame's
// stage record given the record, the game's draws replaced by the law's where asked, and a
// running account in words.

#include "console/draw_cmd.h"
#include "world/stage/sun_profile.h"
#include "world/sun/recorded_sun.h"

#include "core/sun_record.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class TitleModule;
struct CaptureFrame;
struct RendererOptions;
struct StageFrame;
struct SunRecords;

// The sky that glows around the sun when the law gives it a glow.
class SunGlowSky {
public:
    virtual ~SunGlowSky() = default;
    virtual void setGlow(int levels) = 0;
};

// What one frame's run reads and counts into.
struct SunLawInputs {
    TitleModule* title = nullptr;
    const RendererOptions* options = nullptr;
    bool engineSkyInForce = false;
    const SunRecords* sprites = nullptr;
    StageFrame* stage = nullptr;
    SunGlowSky* engineSky = nullptr;
    // Per sun kind (1 to 3), the game's draws the renderer draws from the law.
    std::array<uint64_t, 3>* drawnFromLaw = nullptr;
};

// The capture's kept frames of GTE records (tag 0 to 2 for depth 1 to 3) and the kept-frame
// tag of each entry the capture marked.
struct SunCaptureDepths {
    const CaptureFrame* kept[3] = {};
    std::vector<uint8_t> markedTags;
};

// Per draw sequence number, the capture's link of each vertex: all ones for none, else the
// kept frame's tag in the top two bits and the GTE record's index below.
using SunLinks = std::unordered_map<uint32_t, std::array<uint32_t, 4>>;

struct SunLawCheck {
    std::string status;
    std::string linkedLine;
    bool hasStored = false;
    SunRecord storedRecord;
    SunCamera storedCamera;
    uint64_t storedFrame = 0;
    std::vector<SunProfile> sunSprites;
    std::vector<DrawCmd> lawDrawCommands;
    std::vector<int32_t> replacementOf;
    std::vector<SunPrim> lawPrimitivesDrawn;
    uint64_t lastFrame = 0;
    uint64_t framesCounted = 0;
    uint64_t framesIdentical = 0;
    uint64_t framesNotBuilt = 0;
    uint64_t primitivesSeen = 0;
    uint64_t primitivesIdentical = 0;
    int32_t worstPixels = 0;
    int32_t worstLevels = 0;
    std::string firstNotIdentical;
    std::string firstNotBuilt;
    std::map<std::string, uint64_t> notBuiltReasons;
    uint64_t lawNotBuiltFrames = 0;
    uint64_t gameWithoutLawSprite = 0;
    uint64_t lawSpritesNotDrawn = 0;
    uint64_t greysReplaced = 0;
};

// The frame's sun pass, once a built frame that carries no stage frame: the game's sun draws
// against the title's law, the substitutions of the law's sprites for the game's draws
// (replacementOf, lawDrawCommands) made again, and the pass's status texts written.
void sunStatusText(SunLawCheck& pass, const SunLawInputs& inputs, const SunCaptureDepths& captureDepths,
                   const std::vector<DrawCmd>& drawCommands, const SunLinks& links, uint64_t frameNumber);

// The kept frame the capture's marked entries mostly lie in: 1 to 3 for tag 0 to 2, the
// deeper one only when it outnumbers both shallower ones; 4 when none is marked.
uint32_t sunCaptureDepth(const std::vector<uint8_t>& markedTags);

// The sun block of the renderer report: the check's status and the folder sun's text.
std::string describeSunRecord(const SunLawCheck& check, const std::string& folderSunText);

} // namespace qv
