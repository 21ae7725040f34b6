// The ocean's wave cascades by FFT: the spectrum advanced to the time, 256-point transforms
// along the rows and the columns, and the packing of slopes, displacement and Jacobian.
// The scratch holds four planes of 256 x 256 complex values, plane after plane, row by row;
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

#define WAVE_N 256u
#define WAVE_PLANE 65536u

float2 waveMul(float2 a, float2 b)
{
    return float2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

[numthreads(16, 16, 1)]
void csWaveTime(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WAVE_N || id.y >= WAVE_N)
        return;
    float dk = 6.28318530718 / max(0.0001, wfA.y);
    float kx = (id.x < WAVE_N / 2u ? float(id.x) : float(id.x) - 256.0) * dk;
    float kz = (id.y < WAVE_N / 2u ? float(id.y) : float(id.y) - 256.0) * dk;
    float4 h0 = wfH0[uint2((id.x + WAVE_N / 2u) % WAVE_N, (id.y + WAVE_N / 2u) % WAVE_N)];
    float k = sqrt(kx * kx + kz * kz);
    float omega = sqrt(max(1e-6, wfB.y * k)) * wfB.w;
    float phase = omega * wfA.z;
    float2 e = float2(cos(phase), sin(phase));
    float2 h = waveMul(h0.xy, e) + waveMul(h0.zw, float2(e.x, -e.y));
    float chop = wfC.x;
    float q = chop / max(1e-6, k);
    uint at = id.y * WAVE_N + id.x;
    wfBuf[at] = waveMul(float2(-kz, kx), h);
    wfBuf[WAVE_PLANE + at] = h * (1.0 + chop * kx / max(1e-6, k));
    wfBuf[2u * WAVE_PLANE + at] = waveMul(float2(0.0, q * (kx * kx - kz)), h);
    wfBuf[3u * WAVE_PLANE + at] = waveMul(float2(q * kz * kz, q * kx * kz), h);
}

uint waveReversed(uint i)
{
    return reversebits(i) >> 24;
}

// One unnormalised inverse transform of the line whose values lie `step` apart from `first`,
// whole in one thread: a device that draws on the CPU runs a group's threads in turn between
// its barriers, so the eight stages keep the line in the thread's own array and wait for none.
void waveTransform(uint first, uint step)
{
    float2 values[WAVE_N];
    for (uint i = 0u; i < WAVE_N; ++i)
        values[waveReversed(i)] = wfBuf[first + i * step];
    [unroll] for (uint s = 1u; s <= 8u; ++s) {
        uint m = 1u << s;
        uint halfSize = m >> 1;
        for (uint t = 0u; t < WAVE_N / 2u; ++t) {
            uint j = t % halfSize;
            uint i0 = ((t >> (s - 1u)) << s) + j;
            uint i1 = i0 + halfSize;
            float angle = 6.28318530718 * float(j) / float(m);
            float2 u = values[i0];
            float2 v = waveMul(values[i1], float2(cos(angle), sin(angle)));
            values[i0] = u + v;
            values[i1] = u - v;
        }
    }
    for (uint k = 0u; k < WAVE_N; ++k)
        wfBuf[first + k * step] = values[k];
}

// Eight rows a group: group (rows / 8, plane).
[numthreads(8, 1, 1)]
void csWaveRow(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    waveTransform(group.y * WAVE_PLANE + (group.x * 8u + thread.x) * WAVE_N, 1u);
}

// Eight columns a group: group (columns / 8, plane).
[numthreads(8, 1, 1)]
void csWaveCol(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    waveTransform(group.y * WAVE_PLANE + group.x * 8u + thread.x, WAVE_N);
}

[numthreads(16, 16, 1)]
void csWavePack(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= WAVE_N || id.y >= WAVE_N)
        return;
    uint at = id.y * WAVE_N + id.x;
    float2 s = wfBuf[at] * wfB.z;
    float2 d = wfBuf[WAVE_PLANE + at];
    float2 e = wfBuf[2u * WAVE_PLANE + at];
    float2 f = wfBuf[3u * WAVE_PLANE + at];
    float j = (1.0 + e.y) * (1.0 + f.x) - f.y * f.y;
    wfOut[id.xy] = float4(s.x, s.y, s.x * s.x + s.y * s.y, f.y);
    wfOutA[id.xy] = float4(d.y, d.x, d.x * d.x, e.y);
    wfOutB[id.xy] = float4(e.x, j, j * j, f.x);
}
