// The ocean's wave cascades by FFT in two programs: the spectrum advanced to the time and
// transformed along the rows, then transformed along the columns and packed into slopes,
// displacement and Jacobian.
// N, the spectrum's side, is the block's first value: a power of two up to 256.
// The scratch holds four planes of N x N complex values, plane after plane, row by row;
// each plane carries two real fields, one in its real part and one in its imaginary part.

cbuffer Wave : register(b0) {
    float4 wfA; // N, the patch length, the time, the cascade
    float4 wfB; // 1 / N, gravity, the slopes' scale, the drift
    float4 wfC; // the chop
};

Texture2D<float4> wfH0 : register(t0);
RWStructuredBuffer<float2> wfBuf : register(u0);
RWTexture2D<float4> wfOut : register(u1);
RWTexture2D<float4> wfOutA : register(u2);
RWTexture2D<float4> wfOutB : register(u3);

#define WAVE_MOST 256u

uint waveSide()
{
    return min(uint(wfA.x), WAVE_MOST);
}

float2 waveMul(float2 a, float2 b)
{
    return float2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

// The mode at texel (x, y) advanced to the time, as plane `plane` of the four carries it.
float2 waveMode(uint x, uint y, uint n, uint plane)
{
    float dk = 6.28318530718 / max(0.0001, wfA.y);
    float kx = (x < n / 2u ? float(x) : float(x) - float(n)) * dk;
    float kz = (y < n / 2u ? float(y) : float(y) - float(n)) * dk;
    float4 h0 = wfH0[uint2((x + n / 2u) % n, (y + n / 2u) % n)];
    float k = sqrt(kx * kx + kz * kz);
    float omega = sqrt(max(1e-6, wfB.y * k)) * wfB.w;
    float phase = omega * wfA.z;
    float2 e = float2(cos(phase), sin(phase));
    float2 h = waveMul(h0.xy, e) + waveMul(h0.zw, float2(e.x, -e.y));
    float chop = wfC.x;
    float q = chop / max(1e-6, k);
    if (plane == 0u)
        return waveMul(float2(-kz, kx), h);
    if (plane == 1u)
        return h * (1.0 + chop * kx / max(1e-6, k));
    if (plane == 2u)
        return waveMul(float2(0.0, q * (kx * kx - kz)), h);
    return waveMul(float2(q * kz * kz, q * kx * kz), h);
}

// The line a thread transforms, whole in the thread: a device that draws on the CPU runs a
// group's threads in turn between its barriers, so the log2(n) stages keep the line in the
// thread's own array and wait for none.
static float2 waveLine[WAVE_MOST];

// Where value i of a line of n goes before the stages.
uint waveReversed(uint i, uint n)
{
    return reversebits(i) >> (32u - firstbithigh(n));
}

// One unnormalised inverse transform of the n values in waveLine, loaded in bit-reversed
// order, left in natural order; each stage's twiddles worked out once for all its butterflies.
void waveStages(uint n)
{
    uint stages = firstbithigh(n);
    for (uint s = 1u; s <= stages; ++s) {
        uint m = 1u << s;
        uint halfSize = m >> 1;
        for (uint j = 0u; j < halfSize; ++j) {
            float angle = 6.28318530718 * float(j) / float(m);
            float2 w = float2(cos(angle), sin(angle));
            for (uint i0 = j; i0 < n; i0 += m) {
                float2 u = waveLine[i0];
                float2 v = waveMul(waveLine[i0 + halfSize], w);
                waveLine[i0] = u + v;
                waveLine[i0 + halfSize] = u - v;
            }
        }
    }
}

// The spectrum advanced to the time and transformed along the rows, eight rows a group:
// group (rows / 8, plane).
[numthreads(8, 1, 1)]
void csWaveRow(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint n = waveSide();
    uint y = group.x * 8u + thread.x;
    uint plane = group.y;
    if (y >= n)
        return;
    for (uint x = 0u; x < n; ++x)
        waveLine[waveReversed(x, n)] = waveMode(x, y, n, plane);
    waveStages(n);
    uint first = plane * n * n + y * n;
    for (uint k = 0u; k < n; ++k)
        wfBuf[first + k] = waveLine[k];
}

// The four planes transformed along the columns, eight columns a group (group columns / 8),
// then the column packed into the three fields: slopes, displacement, and the folds with the
// Jacobian.
[numthreads(8, 1, 1)]
void csWaveCol(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint n = waveSide();
    uint x = group.x * 8u + thread.x;
    if (x >= n)
        return;
    uint plane = n * n;
    for (uint p = 0u; p < 4u; ++p) {
        uint first = p * plane + x;
        for (uint i = 0u; i < n; ++i)
            waveLine[waveReversed(i, n)] = wfBuf[first + i * n];
        waveStages(n);
        for (uint k = 0u; k < n; ++k)
            wfBuf[first + k * n] = waveLine[k];
    }
    for (uint y = 0u; y < n; ++y) {
        uint at = y * n + x;
        float2 s = wfBuf[at] * wfB.z;
        float2 d = wfBuf[plane + at];
        float2 e = wfBuf[2u * plane + at];
        float2 f = wfBuf[3u * plane + at];
        float j = (1.0 + e.y) * (1.0 + f.x) - f.y * f.y;
        uint2 texel = uint2(x, y);
        wfOut[texel] = float4(s.x, s.y, s.x * s.x + s.y * s.y, f.y);
        wfOutA[texel] = float4(d.y, d.x, d.x * d.x, e.y);
        wfOutB[texel] = float4(e.x, j, j * j, f.x);
    }
}
