// The moving bodies' shading passes after the path passes: the share of each pixel's light
// that its bounce took from a moving body it went past, evened out over the pixels of the
// same body by à-trous passes (csMoverShade, written to u2 and read again at t89), then held
// over frames where the last frame saw the point (csMoverShadeHold, the held pair at t56).
// Their block (b1): mmM0 = (step, first pass, history valid, frames to hold), then the five
// moving bodies' spheres (view-relative centre, radius; radius 0 for none).

static const float kMoverFar = 500000.0;

// How far inside the moving bodies' spheres w lies: 1 within four fifths of a radius of a
// centre, 0 outside them all.
float moverNearness(float3 w)
{
    float4 spheres[5] = {mmM1, mmM2, mmT, mmPrev, mmCur};
    float near = 0.0;
    [unroll] for (uint i = 0u; i < 5u; ++i) {
        float r = spheres[i].w;
        if (r > 0.0)
            near = max(near, saturate((r - length(w - spheres[i].xyz)) / (0.2 * r)));
    }
    return near;
}

// A pixel of the path's guides: its view depth (metres), point, normal and body slot.
struct MoverPixel {
    float z;
    float3 w;
    float3 n;
    float slot;
};

MoverPixel moverPixel(int2 q)
{
    MoverPixel m;
    m.z = tGiNowZ.Load(int3(q, 0));
    m.w = ptPixelPoint(uint2(q), m.z);
    m.n = normalize(tGiNowN.Load(int3(q, 0)).xyz * 2.0 - 1.0);
    m.slot = tGiNowMv.Load(int3(q, 0)).w;
    return m;
}

bool moverInView(int2 q)
{
    return all(q >= 0) && all(float2(q) < mfViewport.zw);
}

// A pixel's pair (the light taken from a moving body, the light) and the id of that body
// (its slot + 1, 0 for none): the first pass from the path light's mover code (id + share
// t, the taken light being t ÷ (1 − t)), the later ones from the sums before.
float3 moverValue(int2 q, bool first)
{
    if (!first) {
        float4 s = tMoverSums.Load(int3(q, 0));
        return float3(s.xy, s.w);
    }
    float4 light = tPtLight.Load(int3(q, 0));
    float t = frac(light.a);
    return float3(t / (1.0 - t), ptLum(light.rgb), floor(light.a));
}

// One à-trous pass at spacing mmM0.x: 3 × 3 neighbours of the same body slot within the
// centre's plane ((0.05 + 0.02 z) metres), weighed 0.5 at the centre and 0.25 at the sides
// along each axis; the pair's weighted mean, the slot and the id of the strongest taken light.
void moverShade(uint2 p)
{
    int2 q = int2(p);
    if (!moverInView(q))
        return;
    MoverPixel c = moverPixel(q);
    if (c.z >= kMoverFar || !(moverNearness(c.w) > 0.0)) {
        uPtAir[p] = float4(0.0, 0.0, c.slot, 0.0);
        return;
    }
    int step = int(mmM0.x);
    bool first = mmM0.y > 0.5;
    float tolerance = (0.05 + 0.02 * c.z) / ptMetres();
    float2 sum = float2(0.0, 0.0);
    float weights = 0.0;
    float strongest = 0.0;
    float id = 0.0;
    [unroll] for (int dy = -1; dy <= 1; ++dy) {
        [unroll] for (int dx = -1; dx <= 1; ++dx) {
            int2 o = q + int2(dx, dy) * step;
            if (!moverInView(o))
                continue;
            MoverPixel m = moverPixel(o);
            if (m.z >= kMoverFar || m.slot != c.slot || abs(dot(m.w - c.w, c.n)) > tolerance)
                continue;
            float k = (dx == 0 ? 0.5 : 0.25) * (dy == 0 ? 0.5 : 0.25);
            float3 v = moverValue(o, first);
            sum += k * v.xy;
            weights += k;
            if (k * v.x > strongest) {
                strongest = k * v.x;
                id = v.z;
            }
        }
    }
    uPtAir[p] = float4(sum / weights, c.slot, id);
}

// The held pair (share × frames, frames) the last hold kept where the last frame saw the point
// whose place then was `was`: the texels of the same slot on its surface within the 2 × 2
// footprint about it (bilinear weights), else within the 8 × 8 one (1 ÷ (0.25 + d²)); false
// when none matched.
bool moverHeldAt(float3 was, float slot, out float2 held)
{
    held = float2(0.0, 0.0);
    float3 v = giLastView(was);
    if (!(v.z > 0.0))
        return false;
    float z = v.z * ptMetres();
    float2 at = giLastTexel(v) - 0.5;
    int2 base = int2(floor(at));
    float2 f = at - float2(base);
    float2 sum = float2(0.0, 0.0);
    float weights = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        int2 o = int2(i & 1, i >> 1);
        float k = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y);
        float4 h = tMoverHeld.Load(int3(base + o, 0));
        if (k > 0.0 && giKeptSurface(base + o, z) && h.z == slot && h.y >= 1.0) {
            sum += k * h.xy;
            weights += k;
        }
    }
    if (!(weights > 0.0)) {
        [loop] for (int j = 0; j < 64; ++j) {
            int2 o = int2(j & 7, j >> 3) - 3;
            float2 d = float2(base + o) - at;
            float k = 1.0 / (0.25 + dot(d, d));
            float4 h = tMoverHeld.Load(int3(base + o, 0));
            if (giKeptSurface(base + o, z) && h.z == slot && h.y >= 1.0) {
                sum += k * h.xy;
                weights += k;
            }
        }
    }
    if (!(weights > 0.0))
        return false;
    held = sum / weights;
    return true;
}

// The hold: the share of the light taken from a moving body (the last sums' pair, by the
// pixel's nearness), blended with the held share over at most mmM0.w frames when the history
// holds and the pixel's bounce went past a moving body; (share × frames, frames, slot, id).
void moverHold(uint2 p)
{
    int2 q = int2(p);
    if (!moverInView(q))
        return;
    MoverPixel c = moverPixel(q);
    float near = c.z < kMoverFar ? moverNearness(c.w) : 0.0;
    if (!(near > 0.0)) {
        uPtAir[p] = float4(0.0, 1.0, c.slot, 0.0);
        return;
    }
    float4 s = tMoverSums.Load(int3(q, 0));
    float share = s.y > 0.0 ? saturate(s.x / s.y) * near : 0.0;
    float frames = 0.0;
    float2 held;
    if (mmM0.z > 0.5 && s.w > 0.5 && mfPrevOn.x > 0.5 &&
        moverHeldAt(c.w + tGiNowMv.Load(int3(q, 0)).xyz / ptMetres(), c.slot, held)) {
        frames = min(held.y, mmM0.w - 1.0);
        share = lerp(held.x / held.y, share, 1.0 / (frames + 1.0));
    }
    uPtAir[p] = float4(share * (frames + 1.0), frames + 1.0, c.slot, s.w);
}

QV_PIXEL_KERNEL(csMoverShade, moverShade(id.xy))
QV_PIXEL_KERNEL(csMoverShadeHold, moverHold(id.xy))
