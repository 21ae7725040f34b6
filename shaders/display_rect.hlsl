// Where scan-out samples the displayed rectangle, in texels of the 1024 by 512 picture, kept
// half a texel inside its edges.

// The rectangle's corners in the picture's coordinates: the first (xy) and the last (zw).
float4 displayCorners(float4 rect)
{
    return float4(rect.xy, rect.xy + rect.zw) / float4(1024.0, 512.0, 1024.0, 512.0);
}

// The bounds the samples are clamped to: half a texel inside the corners.
float4 displayBounds(float4 rect, float2 texels)
{
    float2 inset = 0.5 / texels;
    return displayCorners(rect) + float4(inset, -inset);
}

float2 displayUv(float4 rect, float2 uv, float2 texels)
{
    float4 corners = displayCorners(rect);
    float4 bounds = displayBounds(rect, texels);
    return clamp(corners.xy + uv * (corners.zw - corners.xy), bounds.xy, bounds.zw);
}
