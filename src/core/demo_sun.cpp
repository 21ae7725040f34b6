#include "core/demo_sun.h"

#include "console/draw_cmd.h"
#include "core/demo_title.h"
#include "core/sun_camera.h"
#include "core/sun_record.h"
#include "core/title_object.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace qv {

namespace {

constexpr int sunPageX = 768;
constexpr int sunPageY = 0;
constexpr int sunU = 16;
constexpr int sunV = 32;
constexpr int sunTexels = 16;
constexpr uint8_t additive = 2;
constexpr uint8_t directTexels = 3;
// The scene parts and sun kinds the frame builder knows the sun's body by.
constexpr int sunBodyPart = 1;
constexpr int sunBodyKind = 1;

// The race's sun as scene.c paints it: its disc's corners in the GPU's quad order, 24000
// units out along the sun's direction, and the disc's shade (its halo is a quarter of it).
constexpr int16_t sunDisc[4][3] = {{11443, -3806, 20761},
                                   {12258, -3806, 20291},
                                   {11509, -2875, 20874},
                                   {12323, -2875, 20404}};
// The light the race paints it by points at the disc's middle, the corners' mean.
constexpr int16_t sunLight[3] = {11883, -3340, 20582};
constexpr uint8_t discShade = 0x80;
constexpr uint8_t haloShade = 0x20;
// The halo's half side on the screen at the sun's distance: 1500 units at 24000, seen at H.
constexpr int16_t haloReach = 16;
// The GTE's projection distance the race draws with, and half the screen's size.
constexpr uint16_t projection = 256;
constexpr int32_t halfWidth = 160;
constexpr int32_t halfHeight = 120;
// The walls' page of direct texels, its texels added to what lies behind them.
constexpr uint16_t sunPage = sunPageX / 64 | 2 << 7 | 1 << 5;
constexpr int32_t one = 4096;

// The race draws its disc and its halo only while the disc's middle is on the screen.
bool drawsDisc(const std::vector<DrawCmd>& commands)
{
    return std::any_of(commands.begin(), commands.end(), [](const DrawCmd& command) {
        return isDemoSunDraw(command) && command.vertices[0].r == discShade;
    });
}

} // namespace

void demoSunRecord(SunRecord& record)
{
    record = SunRecord{};
    // The light toward the disc's middle and the disc's corners, as the race loads them into
    // the GTE to paint it.
    record.hasLight = true;
    for (int axis = 0; axis < 3; ++axis) {
        record.lightVector[axis] = sunLight[axis];
        for (int k = 0; k < 4; ++k)
            record.discCorners[k][axis] = sunDisc[k][axis];
    }
    record.drawsDisc = true;
    // No grey: the grey's point is never passed.
    record.afterGrey = 1;
    record.measuredAtH = projection;
    // Drawn while its middle is on the screen: the window the whole screen, in the GTE's screen
    // positions, which the race's offsets (half the screen) put at 0 to 320 and 0 to 240; its
    // distance scale from the top left corner to the bottom right one, so the chain's level is
    // its base anywhere on the screen.
    record.windowA = halfWidth;
    record.windowB = 2 * halfHeight;
    record.span = 2 * (halfWidth + halfHeight);
    record.discU0 = record.glowU0 = sunU;
    record.discV0 = record.glowV0 = sunV;
    record.discU1 = record.glowU1 = sunU + sunTexels - 1;
    record.discV1 = record.glowV1 = sunV + sunTexels - 1;
    record.discPage = record.glowPage = record.chainPage = sunPage;
    record.discGrey = discShade;
    record.glowQuarter = one / 4;
    // The halo, the chain's one element: the sprite whole on a square about the sun, its level
    // the chain's base wherever the sun is inside the window, capped there.
    record.foldAt = one;
    record.brightnessShift = 13;
    record.chainBase = record.chainCap = haloShade;
    record.spriteU = sunU;
    record.spriteV = sunV;
    record.spriteSize = sunTexels - 1;
    record.elements.push_back({2, 0, 0, haloReach, int16_t(one)});
    record.greyFrom = one;
    // All six drawing rule groups are the race's; it draws no glare.
    record.hasRules = true;
}

bool isDemoSunDraw(const DrawCmd& command)
{
    if (command.kind != DrawCmd::quad || command.blend != additive || command.depth != directTexels ||
        command.pageX != sunPageX || command.pageY != sunPageY)
        return false;
    int uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    command.texelBounds(uMin, vMin, uMax, vMax);
    return uMin >= sunU && vMin >= sunV && uMax < sunU + sunTexels && vMax < sunV + sunTexels;
}

int DemoTitle::partOfDraw(const DrawCmd& command)
{
    return isDemoSunDraw(command) ? sunBodyPart : 0;
}

int DemoTitle::sunKindOf(const DrawCmd& command)
{
    return isDemoSunDraw(command) ? sunBodyKind : 0;
}

bool DemoTitle::sunRecord(const SunRecordView& view, SunRecord& record, SunCamera& camera, std::string& reason)
{
    if (!view.transforms || view.transforms->empty()) {
        reason = "no kept frame of the geometry unit's records to find the sun's camera in";
        return false;
    }
    // The race turns its sun with the camera's rotation alone, never moved: the transform whose
    // first vertex is the disc's first corner.
    const auto turned = std::find_if(view.transforms->begin(), view.transforms->end(), [](const CapturedTransform& t) {
        return std::equal(std::begin(t.firstVertex), std::end(t.firstVertex), std::begin(sunDisc[0]));
    });
    if (turned == view.transforms->end()) {
        reason = "the kept frame holds no transform that turned the sun's disc";
        return false;
    }
    demoSunRecord(record);
    camera = SunCamera{};
    for (int i = 0; i < 9; ++i)
        camera.rt[i / 3][i % 3] = turned->rotation[i];
    std::copy(std::begin(turned->translation), std::end(turned->translation), camera.tr);
    camera.ofx = turned->ofx;
    camera.ofy = turned->ofy;
    camera.h = turned->h;
    camera.halfWidth = halfWidth;
    camera.drewDisc = view.commands && drawsDisc(*view.commands);
    camera.note = "the race's sun as it paints it, on the camera of the transform that turned its disc (H " +
                  std::to_string(camera.h) + ")";
    return true;
}

std::string DemoTitle::paletteRules() const
{
    return "no palette rules";
}

std::string DemoTitle::effectRules() const
{
    return "no effect rules";
}

} // namespace qv
