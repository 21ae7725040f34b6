// The game's draw commands of a frame sorted for the engine's world: the world itself, the
// game's HUD elements that the recreated HUD replaces, and 2D kept over the world.
#include <algorithm>
#include <cstdio>

#include "console/draw_cmd.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"

namespace qv {

namespace {

enum Mark : uint8_t { world = 0, replaced = 1, kept = 2 };

// A HUD element's box relative to the drawing area's origin (x1 and y1 outside), and the
// palette words its sprites use (lo -1: any).
struct ElementBox {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
    int32_t paletteLow;
    int32_t paletteHigh;
};

std::vector<ElementBox> elementBoxes(const HudState& state)
{
    const int32_t n = std::min<int32_t>(state.laps, int32_t(HudState::maxLaps));
    std::vector<ElementBox> boxes;
    if (state.elements & (hudPlaceBit | hudSectionBit))
        boxes.push_back({4, 12, 108, 52, -1, -1});
    if (state.elements & hudSplitBit)
        boxes.push_back({108, 84, 202, 104, 168, 180});
    if (state.elements & hudRecordBit)
        boxes.push_back({228, 12, 318, 10 * n + 47, -1, -1});
    if (state.elements & hudLimitBit) {
        const int32_t b = 76 + 10 * std::max(n - 2, 0);
        boxes.push_back({228, b - 9, 318, b + 3, -1, -1});
    }
    if (state.elements & hudMapBit)
        boxes.push_back({6, 172, 62, 228, -1, -1});
    if (state.elements & hudEngineBit)
        boxes.push_back({234, 154, 316, 232, -1, -1});
    return boxes;
}

bool textured(const DrawCmd& command)
{
    return command.depth != 0;
}

bool onPage(const DrawCmd& command, const OverlayPage& page)
{
    return page.given && command.pageX == page.x && command.pageY == page.y;
}

bool isSprite(const DrawCmd& command)
{
    return command.kind == DrawCmd::rectangle && textured(command);
}

// The palette word of a textured command: the palette's x in 16s and its line.
int32_t paletteWord(const DrawCmd& command)
{
    return int32_t(command.clutY) << 6 | command.clutX >> 4;
}

// The rectangle placed by its first vertex, width and height holds the drawing area.
bool fillsArea(const DrawCmd& command)
{
    const int32_t x = command.vertices[0].x;
    const int32_t y = command.vertices[0].y;
    return command.areaX1 >= x && command.areaY1 >= y && command.areaX2 < x + command.width &&
           command.areaY2 < y + command.height;
}

bool emptyArea(const DrawCmd& command)
{
    return command.areaX2 < command.areaX1 || command.areaY2 < command.areaY1;
}

bool sameArea(const DrawCmd& a, const DrawCmd& b)
{
    return a.areaX1 == b.areaX1 && a.areaY1 == b.areaY1 && a.areaX2 == b.areaX2 && a.areaY2 == b.areaY2;
}

// The command's centre relative to the drawing area's origin, in doubled units so that
// halves stay whole.
void doubledCentre(const DrawCmd& command, int64_t& x, int64_t& y)
{
    if (command.kind == DrawCmd::rectangle) {
        x = 2 * (int64_t(command.vertices[0].x) - command.areaX1) + command.width;
        y = 2 * (int64_t(command.vertices[0].y) - command.areaY1) + command.height;
        return;
    }
    const int count = std::clamp<int>(command.vertexCount, 1, 4);
    int64_t minX = command.vertices[0].x;
    int64_t maxX = minX;
    int64_t minY = command.vertices[0].y;
    int64_t maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min<int64_t>(minX, command.vertices[i].x);
        maxX = std::max<int64_t>(maxX, command.vertices[i].x);
        minY = std::min<int64_t>(minY, command.vertices[i].y);
        maxY = std::max<int64_t>(maxY, command.vertices[i].y);
    }
    x = minX + maxX - 2 * int64_t(command.areaX1);
    y = minY + maxY - 2 * int64_t(command.areaY1);
}

uint8_t markAgainstBoxes(const DrawCmd& command, const std::vector<ElementBox>& boxes)
{
    int64_t x = 0;
    int64_t y = 0;
    doubledCentre(command, x, y);
    for (const ElementBox& box : boxes) {
        if (x < 2 * int64_t(box.x0) || x >= 2 * int64_t(box.x1) || y < 2 * int64_t(box.y0) || y >= 2 * int64_t(box.y1))
            continue;
        if (box.paletteLow < 0)
            return replaced;
        if (isSprite(command) && paletteWord(command) >= box.paletteLow && paletteWord(command) <= box.paletteHigh)
            return replaced;
    }
    return kept;
}

} // namespace

bool QuilloreModule::worldOverlay(const std::vector<DrawCmd>& commands, const std::vector<uint8_t>* hudState,
                                  std::vector<uint8_t>& marks, std::string& reason)
{
    marks.clear();
    if (!overlay.named) {
        reason = "the profile names no 2D over the world (world_overlay)";
        return false;
    }
    HudState state;
    std::vector<ElementBox> boxes;
    if (hudState && readHudState(hudState->data(), hudState->size(), state))
        boxes = elementBoxes(state);

    const std::size_t count = commands.size();
    std::size_t firstHudSprite = count;
    for (std::size_t j = 0; j < count; ++j)
        if (isSprite(commands[j]) && onPage(commands[j], overlay.hudPage)) {
            firstHudSprite = j;
            break;
        }
    bool cleared = false;
    for (const DrawCmd& command : commands) {
        if (command.kind == DrawCmd::fill && fillsArea(command))
            cleared = true;
        else if ((command.kind == DrawCmd::triangle || command.kind == DrawCmd::quad) && !emptyArea(command)) {
            cleared = false;
            break;
        }
    }

    std::vector<uint8_t> sorted(count, world);
    bool anyMark = false;
    for (std::size_t j = 0; j < count; ++j) {
        const DrawCmd& command = commands[j];
        const bool late = command.kind == DrawCmd::fill || command.kind == DrawCmd::vramWrite;
        uint8_t mark = world;
        if (cleared) {
            if (command.kind == DrawCmd::fill && fillsArea(command))
                mark = kept;
            else if (late || emptyArea(command))
                mark = world;
            else
                mark = kept;
        } else if (isSprite(command) && onPage(command, overlay.keptPage)) {
            mark = kept;
        } else if (isSprite(command) && onPage(command, overlay.cardPage) && j < firstHudSprite) {
            mark = kept;
        } else if (overlay.fades && command.kind == DrawCmd::rectangle && !textured(command) && command.blend != 0 &&
                   fillsArea(command)) {
            mark = kept;
        } else if (j >= firstHudSprite && firstHudSprite < count && !late &&
                   sameArea(command, commands[firstHudSprite])) {
            mark = markAgainstBoxes(command, boxes);
        }
        sorted[j] = mark;
        anyMark = anyMark || mark != world;
    }
    if (!anyMark) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "no sprite on the HUD's page (%u,%u) or the kept page (%u,%u)%s in the game's frame",
                      unsigned(overlay.hudPage.x), unsigned(overlay.hudPage.y), unsigned(overlay.keptPage.x),
                      unsigned(overlay.keptPage.y), overlay.fades ? ", and no fade" : "");
        reason = text;
        return false;
    }
    marks = std::move(sorted);
    return true;
}

} // namespace qv
