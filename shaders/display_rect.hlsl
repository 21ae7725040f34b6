// Where scan-out samples the displayed rectangle, in texels of the 1024 by 512 picture, kept
// half a texel inside its edges.
float2 displayUv(float4 rect, float2 uv, float2 texels)
{
    float2 lo = rect.xy / float2(1024.0, 512.0);
    float2 hi = (rect.xy + rect.zw) / float2(1024.0, 512.0);
    float2 inset = 0.5 / texels;
    return clamp(lo + uv * (hi - lo), lo + inset, hi - inset);
}
