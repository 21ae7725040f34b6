// The path programs' exact arithmetic: random numbers, the G-buffer's octahedral normals
// and shared-exponent emission, the pixels three-of-four tracing leaves out, the lobe
// probabilities of a surface and the grid sampler's strata. The host keeps a copy
// (src/render/d3d12/rays/d3d12_path_numbers.cpp) that its tests hold these against.

static const float kPtLobeMin = 0.05;
static const float kPtMirrorRough = 0.13;
static const float kPtPi = 3.14159265358979;

// @LOWBIAS32@

float2 giNoise(uint2 p, uint frame, uint k)
{
    uint h = lowbias32(p.x * 1973u + p.y * 9277u + frame * 26699u + k * 0x9E3779B9u);
    return float2(float(h >> 8), float(lowbias32(h ^ 0x68E31DA4u) >> 8)) / 16777216.0;
}

float ptLobeDither(uint2 p, uint frame)
{
    static const float kOrder[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    return frac((kOrder[(p.y & 3u) * 4u + (p.x & 3u)] + 0.5) / 16.0 + giNoise(uint2(0, 0), frame, 90u).x);
}

uint ptOctEncode(float3 n, uint bits)
{
    n /= abs(n.x) + abs(n.y) + abs(n.z);
    float2 e = n.xy;
    if (n.z < 0.0)
        e = (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    float top = float((1u << bits) - 1u);
    uint2 q = uint2(round(saturate(e * 0.5 + 0.5) * top));
    return q.x | (q.y << bits);
}

float3 ptOctDecode(uint packed, uint bits)
{
    uint mask = (1u << bits) - 1u;
    float2 e = float2(packed & mask, (packed >> bits) & mask) / float(mask) * 2.0 - 1.0;
    float3 n = float3(e, 1.0 - abs(e.x) - abs(e.y));
    float t = saturate(-n.z);
    n.x += n.x >= 0.0 ? -t : t;
    n.y += n.y >= 0.0 ? -t : t;
    return normalize(n);
}

uint ptPackEmission(float3 colour)
{
    float3 c = clamp(colour, 0.0, 65408.0);
    float m = max(c.r, max(c.g, c.b));
    int e = max(-16, int(floor(log2(max(m, 1e-30))))) + 16;
    float step = exp2(float(e - 24));
    if (floor(m / step + 0.5) >= 512.0) {
        step *= 2.0;
        e += 1;
    }
    uint3 q = uint3(min(floor(c / step + 0.5), 511.0));
    return q.r | (q.g << 9) | (q.b << 18) | (uint(e) << 27);
}

float3 ptUnpackEmission(uint packed)
{
    return float3(packed & 511u, (packed >> 9) & 511u, (packed >> 18) & 511u) * exp2(float(int(packed >> 27) - 24));
}

// Thread t of a 128-thread group of three-of-four tracing: its pixel (xy) and whether it is
// traced (z 1) or the block's left-out one (z 0).
uint3 ptSubPixel(uint2 group, uint t, uint frame)
{
    uint block = t < 96u ? t / 3u : t - 96u;
    uint slot = t < 96u ? t % 3u : 3u;
    uint2 b = uint2(8u * group.x + block % 8u, 4u * group.y + block / 8u);
    uint h = lowbias32((b.x * 0x8DA6B343u) ^ (b.y * 0xD8163841u) ^ ((frame >> 2) * 0xCB1AB31Fu) ^ 0x5B0B5u);
    uint order[4] = {0u, 1u, 2u, 3u};
    [unroll] for (uint i = 3u; i >= 1u; --i) {
        uint j = h % (i + 1u);
        h /= i + 1u;
        uint kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
    uint left = order[frame & 3u];
    uint k = slot == 3u ? left : (slot < left ? slot : slot + 1u);
    return uint3(2u * b.x + (k & 1u), 2u * b.y + (k >> 1), slot != 3u ? 1u : 0u);
}

// Lobe probabilities (diffuse, specular, coat) from their weights.
float3 ptLobeShares(float3 w)
{
    float sum = w.x + w.y + w.z;
    if (!(sum > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3 s = w / sum;
    [unroll] for (uint i = 0u; i < 3u; ++i)
        if (s[i] >= 0.000001)
            s[i] = max(s[i], kPtLobeMin);
    return s / (s.x + s.y + s.z);
}

// The first surface's lobes with the mirror-like ones split off.
float3 ptFirstLobes(float3 p, bool mirrorS, bool mirrorC)
{
    float b = (mirrorS ? p.y : 0.0) + (mirrorC ? p.z : 0.0);
    if (b > 0.0) {
        float rs = mirrorS ? 0.0 : p.y;
        float rc = mirrorC ? 0.0 : p.z;
        float sp = rs + rc;
        float rest = p.x + sp;
        float pd = rest > 0.0 ? p.x / rest : 0.0;
        float k = rest > 0.0 ? 1.0 / rest : 0.0;
        if (p.x > 0.0 && sp > 0.0) {
            pd = clamp(pd, 0.25, 0.75);
            k = (1.0 - pd) / sp;
        }
        return float3(pd, mirrorS ? p.y / b : p.y * k, mirrorC ? p.z / b : p.z * k);
    }
    if (p.x > 0.0 && p.y + p.z > 0.0) {
        float pd = clamp(p.x, 0.25, 0.75);
        return float3(pd, p.yz * ((1.0 - pd) / (p.y + p.z)));
    }
    return p;
}

// The grid sampler's lamp candidate k of at most `candidates` over a cell's lamps: its
// entry (x) and weight factor (y).
float2 lampStratum(uint k, float rnd, uint candidates, uint lamps)
{
    uint m = max(1u, min(lamps, candidates));
    float run = float(lamps) / float(m);
    return float2(min(uint(floor((float(k) + rnd) * run)), lamps - 1u), run);
}

float2 emitterStratum(uint e, float rnd, uint candidates, uint emitters)
{
    uint taken = min(emitters, candidates > 8u ? 16u : 2u);
    uint head = taken / 2u;
    if (e < head)
        return float2(e, 1.0);
    float run = taken == head ? 1.0 : float(emitters - head) / float(taken - head);
    return float2(head + min(uint(floor((float(e - head) + rnd) * run)), emitters - head - 1u), run);
}

float ptConeAngle(float pdf)
{
    return pdf > 0.0 ? 2.0 * acos(max(-1.0, 1.0 - 1.0 / (2.0 * kPtPi * pdf))) : 0.0;
}

float ptFireflyStep(float k, float pdf, float probability)
{
    float theta = ptConeAngle(pdf);
    return max(0.00001, k * 32.0 / (32.0 + theta * theta) * sqrt(probability));
}

float ptConeGrowth(float pdf)
{
    return 0.3 * ptConeAngle(pdf);
}
