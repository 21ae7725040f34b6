// The ocean's wave cascades by FFT: the spectrum advanced to the time, N-point transforms
// along the rows and the columns, and the packing of slopes, displacement and Jacobian.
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

[numthreads(16, 16, 1)]
void csWaveTime(uint3 id : SV_DispatchThreadID)
{
    uint n = waveSide();
    if (id.x >= n || id.y >= n)
        return;
    float dk = 6.28318530718 / max(0.0001, wfA.y);
    float kx = (id.x < n / 2u ? float(id.x) : float(id.x) - float(n)) * dk;
    float kz = (id.y < n / 2u ? float(id.y) : float(id.y) - float(n)) * dk;
    float4 h0 = wfH0[uint2((id.x + n / 2u) % n, (id.y + n / 2u) % n)];
    float k = sqrt(kx * kx + kz * kz);
    float omega = sqrt(max(1e-6, wfB.y * k)) * wfB.w;
    float phase = omega * wfA.z;
    float2 e = float2(cos(phase), sin(phase));
    float2 h = waveMul(h0.xy, e) + waveMul(h0.zw, float2(e.x, -e.y));
    float chop = wfC.x;
    float q = chop / max(1e-6, k);
    uint at = id.y * n + id.x;
    uint plane = n * n;
    wfBuf[at] = waveMul(float2(-kz, kx), h);
    wfBuf[plane + at] = h * (1.0 + chop * kx / max(1e-6, k));
    wfBuf[2u * plane + at] = waveMul(float2(0.0, q * (kx * kx - kz)), h);
    wfBuf[3u * plane + at] = waveMul(float2(q * kz * kz, q * kx * kz), h);
}

// One unnormalised inverse transform of the n values that lie `step` apart from `first`,
// whole in one thread: a device that draws on the CPU runs a group's threads in turn between
// its barriers, so the log2(n) stages keep the line in the thread's own array and wait for none.
void waveTransform(uint first, uint step, uint n)
{
    float2 values[WAVE_MOST];
    uint stages = firstbithigh(n);
    for (uint i = 0u; i < n; ++i)
        values[reversebits(i) >> (32u - stages)] = wfBuf[first + i * step];
    for (uint s = 1u; s <= stages; ++s) {
        uint m = 1u << s;
        uint halfSize = m >> 1;
        for (uint t = 0u; t < n / 2u; ++t) {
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
    for (uint k = 0u; k < n; ++k)
        wfBuf[first + k * step] = values[k];
}

// Eight rows a group: group (rows / 8, plane).
[numthreads(8, 1, 1)]
void csWaveRow(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint n = waveSide();
    waveTransform(group.y * n * n + (group.x * 8u + thread.x) * n, 1u, n);
}

// Eight columns a group: group (columns / 8, plane).
[numthreads(8, 1, 1)]
void csWaveCol(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    uint n = waveSide();
    waveTransform(group.y * n * n + group.x * 8u + thread.x, n, n);
}

[numthreads(16, 16, 1)]
void csWavePack(uint3 id : SV_DispatchThreadID)
{
    uint n = waveSide();
    if (id.x >= n || id.y >= n)
        return;
    uint at = id.y * n + id.x;
    uint plane = n * n;
    float2 s = wfBuf[at] * wfB.z;
    float2 d = wfBuf[plane + at];
    float2 e = wfBuf[2u * plane + at];
    float2 f = wfBuf[3u * plane + at];
    float j = (1.0 + e.y) * (1.0 + f.x) - f.y * f.y;
    wfOut[id.xy] = float4(s.x, s.y, s.x * s.x + s.y * s.y, f.y);
    wfOutA[id.xy] = float4(d.y, d.x, d.x * d.x, e.y);
    wfOutB[id.xy] = float4(e.x, j, j * j, f.x);
}
