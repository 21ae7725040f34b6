// Filtering of console texels where a texel with alpha below 0.25 is a hole, not a colour.
float4 texelBilinear(float4 c00, float4 c10, float4 c01, float4 c11, float2 t)
{
    float w[4] = {(1.0 - t.x) * (1.0 - t.y), t.x * (1.0 - t.y), (1.0 - t.x) * t.y, t.x * t.y};
    float4 c[4] = {c00, c10, c01, c11};
    float3 sum = 0.0;
    float cover = 0.0;
    [unroll] for (int i = 0; i < 4; ++i) {
        if (c[i].a >= 0.25) {
            sum += c[i].rgb * w[i];
            cover += w[i];
        }
    }
    return float4(sum / max(cover, 0.0001), cover);
}

float4 texelCovered(float4 b, float nearestA)
{
    return float4(b.rgb, b.a < 0.5 ? 0.0 : nearestA);
}

bool texelMagnified(float2 dx, float2 dy)
{
    return max(length(dx), length(dy)) <= 1.0;
}

int texelAnisoTaps(float2 dx, float2 dy, int cap, out float2 major)
{
    float lx = length(dx);
    float ly = length(dy);
    major = lx >= ly ? dx : dy;
    float ratio = max(lx, ly) / max(min(lx, ly), 0.0001);
    return clamp(int(ratio + 0.5), 1, cap);
}

float texelAnisoAt(int k, int n)
{
    return (float(k) + 0.5) / float(n) - 0.5;
}

void texelAnisoAdd(inout float4 sum, inout float count, float4 tap)
{
    if (tap.a > 0.0) {
        sum += tap;
        count += 1.0;
    }
}

float4 texelAnisoMean(float4 sum, float count, float4 middle)
{
    return float4(count > 0.0 ? sum.rgb / count : middle.rgb, middle.a);
}
