#include "world/host/effect_views.h"

#include "base/format_text.h"

#include <cmath>

namespace qv {

namespace {

constexpr double nearest = 1e-6;

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A point of the eye's frame on the picture.
void project(const EffectView& view, const double eye[3], double out[2])
{
    out[0] = view.focal * eye[0] / eye[2] + view.centre[0];
    out[1] = view.focal * view.yScale * eye[1] / eye[2] + view.centre[1];
}

// A point of the picture at a forward distance, back in the world.
void unproject(const EffectView& view, double x, double y, double distance, double out[3])
{
    const double eye[3] = {(x - view.centre[0]) * distance / view.focal,
                           (y - view.centre[1]) * distance / (view.focal * view.yScale), distance};
    view.toWorld(eye, out);
}

// Places the primitive's corners in the world; false with the count of its reason raised.
bool placeCorners(const TitleWorld& world, const WorldGlow& glow, const EffectView& view, double corners[4][3],
                  double& depth, EffectCounts& counts)
{
    const size_t n = glow.cornerCount == 3 ? 3 : 4;
    depth = 0.0;
    switch (glow.shape) {
    case 1:
        for (size_t c = 0; c < n; ++c)
            if (!bodyPoint(world, glow.parent, glow.corners[c].offset, corners[c]))
                return ++counts.offBody, false;
        break;
    case 2: {
        double centre[3], eye[3];
        if (!bodyPoint(world, glow.parent, glow.centre, centre))
            return ++counts.offBody, false;
        view.toEye(centre, eye);
        const double c = std::cos(glow.roll), s = std::sin(glow.roll);
        for (size_t k = 0; k < n; ++k) {
            const double ox = glow.corners[k].offset[0], oy = glow.corners[k].offset[1];
            const double turned[3] = {eye[0] + ox * c - oy * s, eye[1] + oy * c + ox * s, eye[2]};
            view.toWorld(turned, corners[k]);
        }
        break;
    }
    case 3: {
        double ends[2][3], eye[2][3], picture[2][2];
        if (!bodyPoint(world, glow.parent, glow.centre, ends[0]) || !bodyPoint(world, glow.parent, glow.end, ends[1]))
            return ++counts.offBody, false;
        for (size_t e = 0; e < 2; ++e) {
            view.toEye(ends[e], eye[e]);
            if (!(eye[e][2] > nearest) || !(view.focal > 0.0))
                return ++counts.behindEye, false;
            project(view, eye[e], picture[e]);
        }
        const double h = (glow.width > 0.0f ? glow.width : 1.0) / 2.0;
        const double dx = picture[1][0] - picture[0][0], dy = picture[1][1] - picture[0][1];
        const double length = std::sqrt(dx * dx + dy * dy);
        double at[4][2];
        if (length < nearest) {
            const double x1 = picture[0][0], y1 = picture[0][1], x2 = picture[1][0], y2 = picture[1][1];
            const double square[4][2] = {{x1 - h, y1 - h}, {x1 - h, y1 + h}, {x2 + h, y2 - h}, {x2 + h, y2 + h}};
            std::copy(&square[0][0], &square[0][0] + 8, &at[0][0]);
        } else {
            const double px = -dy / length * h, py = dx / length * h;
            for (size_t e = 0; e < 2; ++e) {
                at[2 * e][0] = picture[e][0] - px;
                at[2 * e][1] = picture[e][1] - py;
                at[2 * e + 1][0] = picture[e][0] + px;
                at[2 * e + 1][1] = picture[e][1] + py;
            }
        }
        for (size_t k = 0; k < 4; ++k)
            unproject(view, at[k][0], at[k][1], eye[k / 2][2], corners[k]);
        depth = (eye[0][2] + eye[1][2]) / 2.0;
        return true;
    }
    default:
        for (size_t c = 0; c < n; ++c)
            std::copy(glow.corners[c].offset.begin(), glow.corners[c].offset.end(), corners[c]);
        break;
    }
    for (size_t c = 0; c < n; ++c) {
        double eye[3];
        view.toEye(corners[c], eye);
        depth += eye[2] / double(n);
    }
    return true;
}

} // namespace

EffectView EffectView::of(const std::array<float, 9>& rows, const std::array<double, 3>& eye, double focal,
                          double yScale, double centreX, double centreY)
{
    EffectView view;
    for (size_t i = 0; i < 3; ++i) {
        view.right[i] = rows[i];
        view.up[i] = rows[3 + i];
        view.forward[i] = rows[6 + i];
        view.eye[i] = eye[i];
    }
    view.focal = focal;
    view.yScale = yScale;
    view.centre[0] = centreX;
    view.centre[1] = centreY;
    return view;
}

void EffectView::toEye(const double world[3], double out[3]) const
{
    const double d[3] = {world[0] - eye[0], world[1] - eye[1], world[2] - eye[2]};
    out[0] = dot(right, d);
    out[1] = dot(up, d);
    out[2] = dot(forward, d);
}

void EffectView::toWorld(const double p[3], double out[3]) const
{
    for (size_t i = 0; i < 3; ++i)
        out[i] = eye[i] + p[0] * right[i] + p[1] * up[i] + p[2] * forward[i];
}

bool EffectView::leftHanded() const
{
    const double cross[3] = {right[1] * up[2] - right[2] * up[1], right[2] * up[0] - right[0] * up[2],
                             right[0] * up[1] - right[1] * up[0]};
    return dot(cross, forward) < 0.0;
}

bool bodyPoint(const TitleWorld& world, uint64_t body, const std::array<double, 3>& point, double out[3])
{
    if (body == 0) {
        std::copy(point.begin(), point.end(), out);
        return true;
    }
    for (const WorldBody& b : world.bodies) {
        if (b.id != body)
            continue;
        for (size_t i = 0; i < 3; ++i)
            out[i] = b.position[i] + point[0] * b.rotation[i] + point[1] * b.rotation[3 + i] +
                     point[2] * b.rotation[6 + i];
        return true;
    }
    return false;
}

void gatherViewEffects(const TitleWorld& world, const EffectView& view, uint32_t number, PrimAtlas& atlas,
                       std::vector<EffectDraw>& draws, std::vector<EffectListing>& listings, EffectCounts& counts)
{
    const uint32_t bit = 1u << std::min(number, 31u);
    for (const WorldGlow& glow : world.glows) {
        if (!(glow.views & bit))
            continue;
        const size_t n = glow.cornerCount == 3 ? 3 : 4;
        double corners[4][3] = {};
        double depth = 0.0;
        if (!placeCorners(world, glow, view, corners, depth, counts))
            continue;
        if (!(depth > nearest)) {
            ++counts.behindEye;
            continue;
        }
        double eye[4][3];
        for (size_t c = 0; c < 4; ++c)
            view.toEye(corners[c], eye[c]);
        if (glow.oneSided) {
            double picture[3][2];
            bool seen = true;
            for (size_t c = 0; c < 3 && seen; ++c)
                if ((seen = eye[c][2] > nearest))
                    project(view, eye[c], picture[c]);
            const double area = seen ? (picture[1][0] - picture[0][0]) * (picture[2][1] - picture[0][1]) -
                                           (picture[2][0] - picture[0][0]) * (picture[1][1] - picture[0][1])
                                     : 0.0;
            if (!seen || (view.leftHanded() ? area > 0.0 : area < 0.0)) {
                ++counts.turnedAway;
                continue;
            }
        }
        if (glow.farLimit > 0.0 && depth > glow.farLimit) {
            ++counts.beyondFar;
            continue;
        }
        if (depth < glow.nearLimit) {
            ++counts.nearerThanNear;
            continue;
        }
        EffectListing listing;
        EffectDraw draw;
        listing.view = number;
        listing.corners = uint8_t(n);
        listing.depth = depth;
        listing.blend = draw.blend = glow.blend;
        listing.raw = draw.raw = glow.rawTexture != 0;
        listing.behind = draw.behind = glow.fixedDepth != 0;
        listing.page = glow.page;
        listing.palette = glow.palette;
        draw.shading[0] = glow.depthFactor;
        draw.shading[1] = float(glow.depthBias);
        for (size_t c = 0; c < 4; ++c) {
            const size_t from = c < n ? c : n - 1;
            std::copy(corners[from], corners[from] + 3, draw.corners[c]);
            for (size_t k = 0; k < 3; ++k)
                draw.colours[c][k] = float(glow.corners[from].colour[k]) / 255.0f;
            if (c >= n)
                continue;
            if (eye[c][2] > nearest)
                project(view, eye[c], listing.picture[c]);
            std::copy(glow.corners[c].colour, glow.corners[c].colour + 3, listing.colours[c]);
            listing.u[c] = glow.corners[c].u;
            listing.v[c] = glow.corners[c].v;
        }
        if (glow.textured && glow.shape != 3) {
            listing.textured = true;
            const PrimAtlas::BoxKey key = PrimAtlas::keyOf(glow.page, glow.palette, listing.u, listing.v, n);
            if (const PrimAtlas::Box* box = atlas.use(key)) {
                listing.inAtlas = draw.inAtlas = true;
                for (size_t c = 0; c < 4; ++c) {
                    const size_t from = c < n ? c : n - 1;
                    draw.atlas[c][0] = float(box->x + uint32_t(glow.corners[from].u - key.firstU));
                    draw.atlas[c][1] = float(box->y + uint32_t(glow.corners[from].v - key.firstV));
                }
            }
        }
        if (glow.note > 0 && glow.note <= world.effectNotes.size())
            listing.name = world.effectNotes[glow.note - 1];
        listings.push_back(std::move(listing));
        draws.push_back(draw);
    }
}

std::string effectsText(const std::vector<EffectListing>& listings, const PrimAtlas& atlas)
{
    std::string text = strprintf("effects: %zu primitives; %s\n", listings.size(), atlas.describe().c_str());
    for (size_t i = 0; i < listings.size(); ++i) {
        const EffectListing& p = listings[i];
        if (i == 0 || p.view != listings[i - 1].view)
            text += p.view == 0 ? std::string("the camera's view:\n") : strprintf("inset %u:\n", p.view - 1);
        std::string corners, uv, rgb;
        for (size_t c = 0; c < p.corners; ++c) {
            corners += strprintf(" %7.1f,%-7.1f", p.picture[c][0], p.picture[c][1]);
            rgb += strprintf("%s%02X%02X%02X", c ? "/" : "", p.colours[c][0], p.colours[c][1], p.colours[c][2]);
        }
        if (p.textured) {
            uv = " uv";
            for (size_t c = 0; c < p.corners; ++c)
                uv += strprintf(" %3u,%-3u", p.u[c], p.v[c]);
            uv += " " + PrimAtlas::describePage(p.page, p.palette) + (p.inAtlas ? "" : " (not in the atlas)");
        }
        text += strprintf("  %s%s%s  rgb %s  blend %u%s  depth %.0f%s - %s\n", p.corners == 3 ? "tri " : "quad",
                          corners.c_str(), uv.c_str(), rgb.c_str(), p.blend, p.raw ? " raw" : "", p.depth,
                          p.behind ? " behind" : "", p.name.empty() ? "?" : p.name.c_str());
    }
    return text;
}

} // namespace qv
