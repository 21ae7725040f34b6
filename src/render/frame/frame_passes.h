#pragma once

// The records the passes after a frame's draws work on: the extra draws the modern frame
// adds, textured polygons for the shared-edge pass, and the per-batch summaries of the
// main-view search and the depth-clear plan.

#include "console/draw_cmd.h"

#include <cstdint>
#include <vector>

namespace qv {

// One extra draw: its kind (0 sky fill, 1 sun batch, 2 ground batch, 3 quad, 4 flat quad,
// 5 point batch, 6 and 10 an inset's marker, 7 and 8 an inset's rectangles, 9 an inset's
// points), the command its batch is made for (its sequence number is the sort key), an
// inclusive rectangle, a colour, an optional sky code with its glow and an index.
struct ExtraRecord {
    uint8_t kind = 0;
    DrawCmd cmd;
    int32_t rect[4] = {};
    uint32_t colour = 0;
    uint8_t hasSkyCode = 0;
    float skyCode = 0.0f;
    float glow[3] = {}; // x, y, size
    uint32_t index = 0;
};

// A side of a textured polygon that continues in a neighbour's texels.
struct EdgeSide {
    uint8_t present = 0;
    int16_t line = 0;
    int16_t move[2] = {};
    uint32_t neighbour = 0;
};

// A textured polygon of the frame for the shared-edge pass; sides are left, right, top,
// bottom.
struct EdgeRecord {
    uint32_t batch = 0;
    uint8_t corners = 0;
    int16_t x[4] = {};
    int16_t y[4] = {};
    uint16_t u[4] = {};
    uint16_t v[4] = {};
    uint64_t key = 0;
    uint64_t keyTail = 0;
    uint32_t pageWord = 0; // page x << 16 | page y
    EdgeSide sides[4];
    uint8_t conflicts[4] = {};
};

struct DepthSpan {
    uint32_t first = 0;
    uint32_t count = 0;
};

// The console screen position a vertex came from.
struct ScreenPosition {
    int16_t x = 0;
    int16_t y = 0;
};

struct FadeEntry {
    uint32_t vertex = 0;
    float distance = 0.0f;
    uint8_t part = 0;
};

// A faded sky-bank vertex as the sky's flares see it.
struct FlareRecord {
    uint8_t part = 0;
    float distance = 0.0f;
    float fade = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t colour = 0;
};

struct BatchSummary {
    int32_t clip[4] = {};
    uint32_t key = 0;
    uint8_t drawn = 0;   // a draw batch, or the ground, a marker or an extra marker
    uint8_t world = 0;   // belongs to the world
    uint8_t content = 0; // special, or has vertices
};

// The frame's main view: the rectangle the world is drawn in, whether one was found, the
// largest sort key among the world's batches, and the count of the world's batches of the
// previous frame and of this one.
struct MainView {
    int32_t rect[4] = {};
    uint8_t found = 0;
    uint32_t largestKey = 0;
    uint32_t previousCount = 0;
    uint32_t count = 0;
};

struct DepthSummary {
    uint32_t first = 0;
    uint32_t count = 0;
    uint8_t writesDepth = 0;
    uint8_t clearHint = 0;
};

// Leaves the union of the world's batches in out (the drawn batches with content when
// none is the world's), or the whole width by height when the union is empty; counts the
// world's batches and their largest key. previousCount is left alone.
void findMainView(MainView& out, const std::vector<BatchSummary>& summaries, int32_t width, int32_t height);

} // namespace qv
