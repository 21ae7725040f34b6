cbuffer Frame : register(b0) {
    float4 vramSize;
    float4 viewOrigin;
    float4 viewShift;
};

// Output pixels per video-memory texel across and down.
float2 viewPx()
{
    return float2(vramSize.w > 0.0 ? vramSize.w : max(vramSize.z, 1.0), max(vramSize.z, 1.0));
}

// A target pixel's place in video memory, from the view's origin (xy) and shift (zw) and its
// pixels a texel, handed in so that a pixel program can carry them from its vertices.
float2 pxToVram(float2 pos, float4 originShift, float2 px)
{
    return originShift.xy + (pos + originShift.zw) / px;
}

float2 vramToNdc(float2 cv)
{
    float2 r = (cv - viewOrigin.xy) / vramSize.xy;
    return float2(2.0 * r.x - 1.0, 1.0 - 2.0 * r.y);
}

// @GROUND_DEPTH@ - groundDepthShare (shaders/ground_depth)
