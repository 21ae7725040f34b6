
// The ships' trails: ribbons, flames and streaks, accumulated and composed over the frame.

// @TRAIL_LAYOUT@

cbuffer ModelTrail : register(b10) {
    float4 mtrLook, mtrRes, mtrPlace, mtrFade;
};

Texture2D tPrimAtlas : register(t56);
StructuredBuffer<float4> tStreaks : register(t76);
StructuredBuffer<float4> tTrailRecs : register(t124);
StructuredBuffer<float4> tFlames : register(t125);
Texture2D tTrailAcc : register(t126);

struct TrailPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

TrailPixel trailVertex(StructuredBuffer<float4> records, uint rows, uint id)
{
    TrailPixel o;
    uint row = (id / 2u) * rows;
    float4 place = records[row];
    float4 side = records[row + 1u];
    float s = (id & 1u) != 0u ? 1.0 : -1.0;
    o.pos = modelProject(place.xyz + side.xyz * s * side.w);
    o.uv = float2((id & 1u), place.w);
    o.colour = records[row + 2u] * saturate(1.0 - place.w * mtrFade.x);
    return o;
}

TrailPixel vsTrail(uint id : SV_VertexID)
{
    return trailVertex(tTrailRecs, kTrailRecordRows, id);
}

float4 psTrail(TrailPixel p) : SV_Target
{
    return p.colour * tPrimAtlas.SampleLevel(sW0, p.uv * mtrLook.xy + mtrLook.zw, 0);
}

float4 psTrailComposite(FullPixel p) : SV_Target
{
    return tTrailAcc.SampleLevel(sW0, p.uv, 0);
}

TrailPixel vsTrailFlame(uint id : SV_VertexID)
{
    return trailVertex(tFlames, kTrailFlameRows, id);
}

float4 psTrailFlame(TrailPixel p) : SV_Target
{
    return p.colour * saturate(1.0 - abs(p.uv.x - 0.5) * 2.0);
}

// A streak's ten rows: its four corners relative to the camera, the last column holding
// its three law values and its flags (blend kind × 16, then V, Q, U and R, R meaning
// textured); the corners' colours; and the corners' coordinates in the effects atlas. Each
// draw covers every streak; the ones of another kind collapse to a point, except that the
// draw of kind 0 takes every textured streak too.
static const uint kStreakCorner[6] = {0u, 1u, 2u, 1u, 2u, 3u};

TrailPixel vsTrailStreak(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    TrailPixel o;
    uint row = instance * kTrailStreakRows;
    uint corner = kStreakCorner[id % 6u];
    uint flags = uint(tStreaks[row + 3u].w + 0.5);
    bool textured = (flags & 1u) != 0u;
    bool drawn = float(flags >> 4) == mtrFade.w || (mtrFade.w == 0.0 && textured);
    o.pos = drawn ? modelProject(tStreaks[row + corner].xyz) : float4(0.0, 0.0, 0.0, 1.0);
    float4 uv = tStreaks[row + 8u + corner / 2u];
    // An untextured streak's coordinates stay below 0, which its pixels read as no atlas.
    o.uv = textured ? ((corner & 1u) != 0u ? uv.zw : uv.xy) : float2(-1.0, -1.0);
    o.colour = float4(tStreaks[row + 4u + corner].rgb, 1.0);
    return o;
}

float4 psTrailStreak(TrailPixel p) : SV_Target
{
    return p.uv.x < -0.5 ? p.colour : p.colour * tPrimAtlas.SampleLevel(sW0, p.uv, 0);
}
