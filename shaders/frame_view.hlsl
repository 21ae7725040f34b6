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

// The share of the console draws' reversed depth law (0.0625 / z) that the world's ground
// surface is laid at, at a point `below` units under the camera. The title draws its road and
// what else it lays on its ground after the ground, over the same surface, and works in whole
// units: its view's translation is cut to them, and so is the depth it draws at, so that what
// it lays on the ground lies up to two units off where the ground's camera puts it, and at the
// ground's own depth the test went by rounding (at four samples a pixel the ground won it
// over the whole road). The surface is laid as deep as it would lie two units lower, seen
// along the same ray over level ground: below over below plus two, a point nearer the
// camera's height than that counting as two units under it. A point read back from the
// ground's depth lies those two units under the surface.
float groundDepthShare(float below)
{
    const float clearance = 2.0;
    float b = max(below, clearance);
    return b / (b + clearance);
}
