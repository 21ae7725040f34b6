// The one ray query of the lighting programs: the nearest triangle along a ray. A device
// with inline ray queries (DXIL built with QV_RT_HARDWARE) answers it from the frame's top
// level, where the world's parts are structures of their own; every other device walks the
// bounding-volume trees the host packs of the same triangles (src/render/d3d12/rays/
// soft_ray_tree.h), bound as lists of float4 rows: the placed models' from the eye in the
// top level's slot, made each frame, the world's buildings' in world space, made once by
// the world's worker, and the forest by ray's trees, instances of the tree models' meshes,
// made each time the arena's trees come back: "traced in software". There the ground is
// traced by its maps instead, its height map marched.
// Either form reads the ground's height map, for the probes kept above it.

struct RtHit {
    bool hit;
    float distance;
    float3 normal; // the geometric normal, turned toward the ray's start
    uint tag;      // what the triangle's mesh was tagged with
    uint primitive;
    float3 albedo;
    float rough;
};

// @GROUND_HEIGHT@

// @GROUND_DEPTH@

#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
// The ground's altitude (units) at a point of its height map in node coordinates. This
// form binds no ground map by register: the height map is the heap's view mfRt3.y.
float rtGroundAltitude(float2 node)
{
    Texture2D<float> heights = ResourceDescriptorHeap[uint(mfRt3.y)];
    uint w, h;
    heights.GetDimensions(w, h);
    return groundNodeAltitude(heights, float2(w, h), node, mfRt5.w, mfRt5.z);
}
#else
// The ground's maps while its rays are on (mfRt4.w, the cell, above 0): the height map and
// the colour map, over the grid's corner mfRt3.zw; the eye at mfRt4.xyz; mfRt5 the height
// nodes and colour texels a cell and a height code's offset and scale.
Texture2D<float> tRtGroundHeight : register(t84);
Texture2D tRtGroundColour : register(t85);

float rtGroundAltitude(float2 node)
{
    uint w, h;
    tRtGroundHeight.GetDimensions(w, h);
    return groundNodeAltitude(tRtGroundHeight, float2(w, h), node, mfRt5.w, mfRt5.z);
}
#endif

// The ground's node coordinates under a view-relative point.
float2 rtGroundNode(float3 q)
{
    return (q.xz + mfRt4.xz - mfRt3.zw) / mfRt4.w * mfRt5.x;
}

// How far a view-relative point lies above the ground (units; below it, negative).
float rtAboveGround(float3 q)
{
    return -(q.y + mfRt4.y) - rtGroundAltitude(rtGroundNode(q));
}

#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
// The ground, the buildings, the trees and the models are structures of the top level here;
// `ground` asks for the ground's march, `world` for the world's tree, `forest` for the
// forest's and `models` for the placed models' where the rays are walked.
RtHit rtTraceWith(float3 origin, float3 direction, float reach, bool ground, bool world, bool forest, bool models)
{
    RayDesc ray;
    ray.Origin = origin;
    ray.Direction = direction;
    ray.TMin = 0.0;
    ray.TMax = reach;
    RayQuery<RAY_FLAG_FORCE_OPAQUE> q;
    q.TraceRayInline(tRtScene, RAY_FLAG_NONE, 0xFF, ray);
    q.Proceed();
    RtHit h;
    h.hit = q.CommittedStatus() == COMMITTED_TRIANGLE_HIT;
    h.distance = h.hit ? q.CommittedRayT() : reach;
    h.normal = -direction; // the geometry table gives the surface's own
    h.tag = h.hit ? q.CommittedInstanceID() : 0u;
    h.primitive = h.hit ? q.CommittedPrimitiveIndex() : 0u;
    h.albedo = float3(1.0, 1.0, 1.0);
    h.rough = 1.0;
    return h;
}
#else
StructuredBuffer<float4> tRtTree : register(t127);
StructuredBuffer<float4> tRtWorldTree : register(t79);
StructuredBuffer<float4> tRtForestTree : register(t77);

static const uint kRtModelsTree = 0u;
static const uint kRtWorldTree = 1u;

static const uint kRtGroundTag = 127u; // no model's slot
static const uint kRtGroundSteps = 64u;
static const uint kRtGroundHalvings = 5u;

// Nothing met within reach.
RtHit rtNone(float reach)
{
    RtHit h;
    h.hit = false;
    h.distance = reach;
    h.normal = float3(0.0, 1.0, 0.0);
    h.tag = 0u;
    h.primitive = 0u;
    h.albedo = float3(1.0, 1.0, 1.0);
    h.rough = 1.0;
    return h;
}

// The ground a ray meets within reach, by its height map: steps of half a node's spacing,
// growing by a twelfth of the distance once that is longer, then the crossing halved down.
// Only a crossing from above to below counts, so a ray leaving a surface drawn a little
// under the map's smooth form goes free. The normal is the map's slope there.
RtHit rtGroundHit(float3 origin, float3 direction, float reach)
{
    RtHit h = rtNone(reach);
    float spacing = mfRt4.w / max(mfRt5.x, 1.0);
    float before = 0.0;
    float above = rtAboveGround(origin);
    float t = 0.0;
    bool crossed = false;
    [loop] for (uint i = 0u; i < kRtGroundSteps && t < reach; ++i) {
        before = t;
        t = min(reach, t + max(0.5 * spacing, t / 12.0));
        float now = rtAboveGround(origin + direction * t);
        if (above > 0.0 && now <= 0.0) {
            crossed = true;
            break;
        }
        above = now;
    }
    if (!crossed)
        return h;
    [loop] for (uint k = 0u; k < kRtGroundHalvings; ++k) {
        float middle = 0.5 * (before + t);
        if (rtAboveGround(origin + direction * middle) > 0.0)
            before = middle;
        else
            t = middle;
    }
    float3 at = origin + direction * t;
    float2 node = rtGroundNode(at);
    float dx = rtGroundAltitude(node + float2(0.5, 0.0)) - rtGroundAltitude(node - float2(0.5, 0.0));
    float dz = rtGroundAltitude(node + float2(0.0, 0.5)) - rtGroundAltitude(node - float2(0.0, 0.5));
    float3 n = normalize(float3(dx / spacing, -1.0, dz / spacing));
    uint cw, ch;
    tRtGroundColour.GetDimensions(cw, ch);
    float2 texel = (at.xz + mfRt4.xz - mfRt3.zw) / mfRt4.w * mfRt5.y;
    int2 c = clamp(int2(floor(texel)), int2(0, 0), int2(cw, ch) - 1);
    h.hit = true;
    h.distance = t;
    h.normal = dot(n, direction) > 0.0 ? -n : n;
    h.tag = kRtGroundTag;
    h.albedo = tRtGroundColour.Load(int3(c, 0)).rgb;
    return h;
}

bool rtSlab(float3 low, float3 high, float3 origin, float3 inverse, float reach)
{
    float3 t0 = (low - origin) * inverse;
    float3 t1 = (high - origin) * inverse;
    float3 a = min(t0, t1);
    float3 b = max(t0, t1);
    return max(max(a.x, a.y), max(a.z, 0.0)) <= min(min(b.x, b.y), min(b.z, reach));
}

// A row of the models' tree (t127) or the world's (t79).
float4 rtRow(uint tree, uint i)
{
    return tree == kRtWorldTree ? tRtWorldTree[i] : tRtTree[i];
}

// The reciprocal of a ray's direction for the slab test, a zero axis taken as the smallest.
float3 rtInverse(float3 d)
{
    return 1.0 / float3(d.x != 0.0 ? d.x : 1e-30, d.y != 0.0 ? d.y : 1e-30, d.z != 0.0 ? d.z : 1e-30);
}

// Where the ray from o along d meets the triangle at a with edges e1 and e2 nearer than reach:
// the distance t and the barycentric u and v; false when it misses.
bool rtTriangle(float3 o, float3 d, float3 a, float3 e1, float3 e2, float reach, out float u, out float v,
                out float t)
{
    u = v = t = 0.0;
    float3 p = cross(d, e2);
    float det = dot(e1, p);
    if (abs(det) < 1e-20)
        return false;
    float inv = 1.0 / det;
    float3 s = o - a;
    u = dot(s, p) * inv;
    float3 q = cross(s, e1);
    v = dot(d, q) * inv;
    t = dot(e2, q) * inv;
    return !(u < 0.0 || v < 0.0 || u + v > 1.0 || !(t > 0.0) || t >= reach);
}

// A hit's albedo and roughness from its look word (red, green, blue, roughness bytes).
void rtTakeLook(inout RtHit h, uint look)
{
    h.albedo = float3(look & 255u, (look >> 8) & 255u, (look >> 16) & 255u) / 255.0;
    h.rough = float(look >> 24) / 255.0;
}

// The nearest triangle of a packed tree nearer than the hit so far, which it replaces; an
// unbound tree reads as one without nodes.
void rtWalk(uint tree, float3 origin, float3 direction, inout RtHit h)
{
    uint4 head = asuint(rtRow(tree, 0u));
    uint nodes = head.x;
    uint firstRow = head.y;
    float3 inverse = rtInverse(direction);
    uint stack[32];
    uint depth = nodes > 0u ? 1u : 0u;
    stack[0] = 0u;
    [loop] while (depth > 0u)
    {
        uint n = stack[--depth];
        if (n >= nodes)
            continue;
        float4 low = rtRow(tree, 1u + n * 2u);
        float4 high = rtRow(tree, 2u + n * 2u);
        if (!rtSlab(low.xyz, high.xyz, origin, inverse, h.distance))
            continue;
        uint first = asuint(low.w);
        uint count = asuint(high.w);
        if (count == 0u) {
            if (depth + 2u <= 32u) {
                stack[depth++] = first + 1u;
                stack[depth++] = first;
            }
            continue;
        }
        [loop] for (uint i = first; i < first + count; ++i)
        {
            uint r = firstRow + i * 3u;
            float4 a = rtRow(tree, r);
            float4 b = rtRow(tree, r + 1u);
            float3 e1 = b.xyz - a.xyz;
            float4 c = rtRow(tree, r + 2u);
            float3 e2 = c.xyz - a.xyz;
            float u, v, t;
            if (!rtTriangle(origin, direction, a.xyz, e1, e2, h.distance, u, v, t))
                continue;
            float3 g = normalize(cross(e1, e2));
            h.hit = true;
            h.distance = t;
            h.normal = dot(g, direction) > 0.0 ? -g : g;
            h.tag = asuint(a.w);
            h.primitive = asuint(b.w);
            rtTakeLook(h, asuint(c.w));
        }
    }
}

// The forest's rows (t77, src/render/d3d12/rays/soft_forest_tree.h): a tree of the arena's
// trees, each an instance of one of the nine tree models, whose own trees hold the meshes the
// near forest draws in the model's units; the leaf atlas's mask after them.
static const uint kRtWood = 0xFFFFFFFFu;
static const uint kRtBarkLook = 0xFF586068u;
static const uint kRtLeafLook = 0xFF1A472Eu;

// The leaf atlas's alpha (0 to 255) at texel (x, y) of chain level `level`, wrapped; each
// level's bytes start at a word of their own, from the atlas's own (side wide) down to one
// texel.
float rtLeafTexel(uint maskRow, uint side, uint level, int x, int y)
{
    uint first = 0u;
    uint across = side;
    [loop] for (uint l = 0u; l < level && across > 1u; ++l) {
        first += (across * across + 3u) / 4u;
        across /= 2u;
    }
    uint2 t = uint2(int2(x, y) & int(across - 1u));
    uint byte = first * 4u + t.y * across + t.x;
    uint4 words = asuint(tRtForestTree[maskRow + byte / 16u]);
    return float((words[(byte / 4u) % 4u] >> (8u * (byte % 4u))) & 255u);
}

// The alpha at uv of one level, between its four nearest texels.
float rtLeafLevelAlpha(uint maskRow, uint side, uint level, float2 uv)
{
    float across = float(max(side >> min(level, 10u), 1u));
    float2 p = uv * across - 0.5;
    int2 a = int2(floor(p));
    float2 f = p - floor(p);
    float top = lerp(rtLeafTexel(maskRow, side, level, a.x, a.y), rtLeafTexel(maskRow, side, level, a.x + 1, a.y), f.x);
    float bottom =
        lerp(rtLeafTexel(maskRow, side, level, a.x, a.y + 1), rtLeafTexel(maskRow, side, level, a.x + 1, a.y + 1), f.x);
    return lerp(top, bottom, f.y);
}

// Whether a leaf card is kept at its point uv read at chain level `lod` (fractional: between
// the two levels about it), as the forest's programs keep a leaf's pixel where the atlas's
// alpha there is at least a half.
bool rtLeafKept(uint maskRow, uint side, float lod, float2 uv)
{
    if (maskRow == 0u || side == 0u)
        return true;
    uint level = uint(floor(lod));
    float alpha = rtLeafLevelAlpha(maskRow, side, level, uv);
    if (lod > float(level))
        alpha = lerp(alpha, rtLeafLevelAlpha(maskRow, side, level + 1u, uv), lod - float(level));
    return alpha >= 127.5;
}

// The atlas level the forest's programs read a leaf card at where a ray meets it `t` from
// its start: the pixel's footprint there (the view's pixel, 2 / (height x the projection's
// y scale) across at unit distance) over the card's texels, the shorter of its axes, as an
// anisotropic sampler takes it (its longer one over the sampler's `anisotropy` where the card
// is seen at a slant; with 1, the longer one, as a trilinear sampler takes it). The card's
// edges e1 and e2 and their texture steps duv1 and duv2 are in the tree's world scale;
// `slant` is the cosine between the ray and the card.
float rtLeafLevel(float t, float3 e1, float3 e2, float2 duv1, float2 duv2, float slant, uint side, float anisotropy)
{
    float pixel = mfViewport.w > 0.0 && mfProj.y > 0.0 ? 2.0 / (mfViewport.w * mfProj.y) : 0.0;
    float world = length(cross(e1, e2));
    float texels = abs(duv1.x * duv2.y - duv1.y * duv2.x) * float(side) * float(side);
    if (!(pixel > 0.0) || !(world > 0.0) || !(texels > 0.0))
        return 0.0;
    float across = t * pixel * sqrt(texels / world);
    float rho = max(across, across / max(slant, 1e-3) / max(anisotropy, 1.0));
    return clamp(log2(max(rho, 1e-6)), 0.0, 10.0);
}

// A card corner's point, two fractions of 65534 in a word.
float2 rtCardPoint(float word)
{
    uint w = asuint(word);
    return float2(float(w & 0xFFFFu), float(w >> 16)) / 65534.0;
}

// A step in a tree model's units as the tree stands in the world: scaled by its crown's
// radius across (foot.w) and its height up (shape.x), turned by its turn (shape.yz).
float3 rtTreeScaled(float3 e, float4 foot, float4 shape)
{
    float3 m = float3(e.x * foot.w, -e.y * shape.x, e.z * foot.w);
    return float3(m.x * shape.y - m.z * shape.z, m.y, m.x * shape.z + m.z * shape.y);
}

// The nearest triangle of tree model `model` nearer than the hit so far, the ray (o, d) in
// the model's units (x and z over the crown's radius, y up over the height), where the same
// distance along it is the same point of the world's ray. A leaf's hit where its card is cut
// out is passed through. The normal is turned back into the world's axes by the tree's turn
// and the inverse of its scale (foot.w across, shape.x up).
void rtWalkTreeModel(uint model, float3 o, float3 d, float4 foot, float4 shape, float3 worldDirection, uint2 mask,
                     float anisotropy, uint modelRow, inout RtHit h)
{
    uint4 entry = asuint(tRtForestTree[modelRow + model]);
    uint nodeRow = entry.x;
    uint nodes = entry.y;
    uint firstRow = entry.z;
    float3 inverse = rtInverse(d);
    uint stack[32];
    uint depth = nodes > 0u ? 1u : 0u;
    stack[0] = 0u;
    [loop] while (depth > 0u)
    {
        uint n = stack[--depth];
        if (n >= nodes)
            continue;
        float4 low = tRtForestTree[nodeRow + n * 2u];
        float4 high = tRtForestTree[nodeRow + n * 2u + 1u];
        if (!rtSlab(low.xyz, high.xyz, o, inverse, h.distance))
            continue;
        uint first = asuint(low.w);
        uint count = asuint(high.w);
        if (count == 0u) {
            if (depth + 2u <= 32u) {
                stack[depth++] = first + 1u;
                stack[depth++] = first;
            }
            continue;
        }
        [loop] for (uint i = first; i < first + count; ++i)
        {
            uint r = firstRow + i * 3u;
            float4 a = tRtForestTree[r];
            float4 b = tRtForestTree[r + 1u];
            float4 c = tRtForestTree[r + 2u];
            float3 e1 = b.xyz - a.xyz;
            float3 e2 = c.xyz - a.xyz;
            float u, v, t;
            if (!rtTriangle(o, d, a.xyz, e1, e2, h.distance, u, v, t))
                continue;
            float3 g = cross(e1, e2);
            float3 m = float3(g.x / foot.w, -g.y / shape.x, g.z / foot.w);
            float3 w = normalize(float3(m.x * shape.y - m.z * shape.z, m.y, m.x * shape.z + m.z * shape.y));
            bool wood = asuint(a.w) == kRtWood;
            if (!wood) {
                float2 uvA = rtCardPoint(a.w);
                float2 duv1 = rtCardPoint(b.w) - uvA, duv2 = rtCardPoint(c.w) - uvA;
                float2 uv = uvA + duv1 * u + duv2 * v;
                float level = rtLeafLevel(t, rtTreeScaled(e1, foot, shape), rtTreeScaled(e2, foot, shape), duv1, duv2,
                                         abs(dot(w, worldDirection)), mask.y, anisotropy);
                if (!rtLeafKept(mask.x, mask.y, level, uv))
                    continue;
            }
            h.hit = true;
            h.distance = t;
            h.normal = dot(w, worldDirection) > 0.0 ? -w : w;
            h.tag = kRtGroundTag;
            h.primitive = i;
            rtTakeLook(h, wood ? kRtBarkLook : kRtLeafLook);
        }
    }
}

// The nearest tree of the forest's rows nearer than the hit so far, in world space: the
// instances' tree walked, and each instance the ray's box meets walked in its model's units.
void rtWalkForest(float3 origin, float3 direction, inout RtHit h)
{
    uint4 head = asuint(tRtForestTree[0u]);
    uint nodes = head.x;
    uint instanceRow = head.y;
    uint modelRow = head.w;
    uint2 mask = asuint(tRtForestTree[1u]).xy;
    float anisotropy = tRtForestTree[1u].w;
    float3 inverse = rtInverse(direction);
    uint stack[32];
    uint depth = nodes > 0u ? 1u : 0u;
    stack[0] = 0u;
    [loop] while (depth > 0u)
    {
        uint n = stack[--depth];
        if (n >= nodes)
            continue;
        float4 low = tRtForestTree[2u + n * 2u];
        float4 high = tRtForestTree[3u + n * 2u];
        if (!rtSlab(low.xyz, high.xyz, origin, inverse, h.distance))
            continue;
        uint first = asuint(low.w);
        uint count = asuint(high.w);
        if (count == 0u) {
            if (depth + 2u <= 32u) {
                stack[depth++] = first + 1u;
                stack[depth++] = first;
            }
            continue;
        }
        [loop] for (uint i = first; i < first + count; ++i)
        {
            float4 foot = tRtForestTree[instanceRow + i * 2u];
            float4 shape = tRtForestTree[instanceRow + i * 2u + 1u];
            float3 p = origin - foot.xyz;
            float cosine = shape.y, sine = shape.z;
            float3 o = float3((p.x * cosine + p.z * sine) / foot.w, -p.y / shape.x,
                              (p.z * cosine - p.x * sine) / foot.w);
            float3 d = float3((direction.x * cosine + direction.z * sine) / foot.w, -direction.y / shape.x,
                              (direction.z * cosine - direction.x * sine) / foot.w);
            rtWalkTreeModel(asuint(shape.w), o, d, foot, shape, direction, mask, anisotropy, modelRow, h);
        }
    }
}

// The nearest of the ground (its march where `ground` asks it), the world's tree (where
// `world` asks it) and the forest's (where `forest` does), in world space from the eye at
// mfRt4.xyz, and the placed models' tree (where `models` does), each walk looking no farther
// than the hit before it.
RtHit rtTraceWith(float3 origin, float3 direction, float reach, bool ground, bool world, bool forest, bool models)
{
    RtHit h = rtNone(reach);
    if (ground && mfRt4.w > 0.0)
        h = rtGroundHit(origin, direction, reach);
    if (world)
        rtWalk(kRtWorldTree, origin + mfRt4.xyz, direction, h);
    if (forest)
        rtWalkForest(origin + mfRt4.xyz, direction, h);
    if (models)
        rtWalk(kRtModelsTree, origin, direction, h);
    return h;
}
#endif

// The nearest hit along a ray: the ground's, the world's buildings' and the forest's too
// wherever their rays are on.
RtHit rtTrace(float3 origin, float3 direction, float reach)
{
    return rtTraceWith(origin, direction, reach, true, true, true, true);
}

// Whether nothing lies within reach along the ray.
bool rtOpen(float3 origin, float3 direction, float reach)
{
    return !rtTrace(origin, direction, reach).hit;
}
