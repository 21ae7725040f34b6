#include "core/hud_canvas.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float fullTurn = 6.2830853f;

uint8_t scaledChannel(uint32_t value, float brightness)
{
    return uint8_t(std::clamp(std::round(float(value & 0xFF) * brightness), 0.0f, 255.0f));
}

} // namespace

HudStyle hudStyle(uint32_t colour, float brightness)
{
    HudStyle style;
    style.red = scaledChannel(colour >> 16, brightness);
    style.green = scaledChannel(colour >> 8, brightness);
    style.blue = scaledChannel(colour, brightness);
    return style;
}

HudCanvas::HudCanvas(float width, float scale, float originX, float originY, float pixelsPerUnit)
    : width_(width), scale_(scale), originX_(originX), originY_(originY), pixelsPerUnit_(pixelsPerUnit)
{}

HudShape HudCanvas::shapeOf(uint8_t kind, const HudStyle& style) const
{
    HudShape shape;
    shape.kind = kind;
    shape.firstPoint = uint32_t(list_.points.size());
    shape.firstContour = uint32_t(list_.contourCounts.size());
    shape.style = style;
    shape.style.width = style.width * scale_;
    return shape;
}

void HudCanvas::appendPoints(const std::vector<HudPoint>& points, float moveX, float moveY)
{
    for (const HudPoint& point : points)
        list_.points.push_back({scale_ * (point.x + moveX) + originX_, scale_ * (point.y + moveY) + originY_});
}

void HudCanvas::addPath(bool fill, const std::vector<HudPoint>& points, bool closed, const HudStyle& style)
{
    HudShape shape = shapeOf(fill ? HudShape::filledPath : HudShape::strokedPath, style);
    shape.pointCount = uint32_t(points.size());
    shape.closed = closed;
    appendPoints(points, 0.0f, 0.0f);
    list_.shapes.push_back(shape);
}

void HudCanvas::addContours(const std::vector<HudPoint>& points, const std::vector<uint32_t>& contourLengths,
                            const HudStyle& style)
{
    if (points.size() <= 2)
        return;
    HudShape shape = shapeOf(HudShape::filledContours, style);
    shape.pointCount = uint32_t(points.size());
    shape.contourCount = uint32_t(contourLengths.size());
    shape.closed = true;
    appendPoints(points, 0.0f, 0.0f);
    list_.contourCounts.insert(list_.contourCounts.end(), contourLengths.begin(), contourLengths.end());
    list_.shapes.push_back(shape);
}

void HudCanvas::fillOutlined(const std::vector<HudPoint>& points, const std::vector<uint32_t>& contourLengths,
                             uint32_t colour, float brightness, bool outlined)
{
    if (outlined) {
        std::size_t first = 0;
        for (const uint32_t length : contourLengths) {
            if (length >= 2 && first + length <= points.size())
                addPath(false, std::vector<HudPoint>(points.begin() + first, points.begin() + first + length), true,
                        hudStyle(0x707070, brightness));
            first += length;
        }
        std::vector<HudPoint> shadow = points;
        for (HudPoint& point : shadow) {
            point.x += 0.5f;
            point.y += 0.5f;
        }
        addContours(shadow, contourLengths, hudStyle(0x202020, brightness));
    }
    addContours(points, contourLengths, hudStyle(colour, brightness));
}

void HudCanvas::arc(HudPoint centre, float radius, float from, float to, const HudStyle& style, bool filled)
{
    const float pixels = std::max(0.5f, radius * pixelsPerGameUnit());
    const float step = 2.0f * std::acos(std::max(-1.0f, 1.0f - 0.25f / pixels));
    const float sweep = std::fabs(to - from);
    const int count = std::clamp(int(std::ceil(sweep / std::max(0.001f, step))), 2, 512);
    const bool full = sweep >= fullTurn;
    std::vector<HudPoint> points;
    for (int i = 0; i <= count; ++i) {
        const float angle = from + (to - from) * float(i) / float(count);
        points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    if (full)
        points.pop_back();
    if (filled) {
        if (!full)
            points.push_back(centre);
        if (points.size() > 2)
            addPath(true, points, true, style);
    } else if (points.size() > 1) {
        addPath(false, points, full, style);
    }
}

} // namespace qv
