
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

// A smoke record's six rows: its place relative to the camera and radius, its optical
// depth, seed, age and kind, the light on it and its crowd's density, its start, its axis and
// stretch, and whether it is a ribbon. Each record is a box round its sphere, drawn into the
// half-size accumulation; its pixels add the sphere's chord along the view ray.
static const uint kBoxCorner[36] = {0u, 2u, 1u, 1u, 2u, 3u, 4u, 5u, 6u, 5u, 7u, 6u, 0u, 1u, 4u, 1u, 5u, 4u,
                                    2u, 6u, 3u, 3u, 6u, 7u, 0u, 4u, 2u, 2u, 4u, 6u, 1u, 3u, 5u, 3u, 7u, 5u};

struct SmokePixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    nointerpolation uint record : TEXCOORD1;
};

// Vertex `id` of the box round a sphere, carrying the record the pixels read.
SmokePixel sphereBoxVertex(float3 centre, float radius, uint id, uint record)
{
    SmokePixel o;
    uint corner = kBoxCorner[id % 36u];
    float3 side = float3((corner & 1u) != 0u ? 1.0 : -1.0, (corner & 2u) != 0u ? 1.0 : -1.0,
                         (corner & 4u) != 0u ? 1.0 : -1.0);
    o.world = centre + side * radius;
    o.pos = modelProject(o.world);
    o.record = record;
    return o;
}

// The length the view ray from the camera through `world` cuts through a sphere before it
// meets the scene, whose depth lies at the screen depth's texel (relative to the viewport,
// read through screenDepthAt).
// Where the screen holds nothing the whole chord counts.
float sphereChord(float3 centre, float radius, float3 world, int2 texel)
{
    float3 dir = normalize(world);
    float along = dot(centre, dir);
    float miss = max(dot(centre, centre) - along * along, 0.0);
    float reach = sqrt(max(radius * radius - miss, 0.0));
    float ahead = dot(dir, mfR2.xyz);
    int2 size = int2(mfViewport.zw);
    float scene = ahead > 0.0 ? viewDistance(screenDepthAt(clamp(texel, int2(0, 0), size - 1))) / ahead : kFarView;
    return max(min(along + reach, scene) - (along - reach), 0.0);
}

SmokePixel vsTrail(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    float4 place = tTrailRecs[instance * kTrailRecordRows];
    return sphereBoxVertex(place.xyz, place.w, id, instance);
}

// Premultiplied: the light on the smoke times its cover, and the cover, 1 - exp(-optical
// depth × the chord's share of the diameter). Ribbons are not drawn this way.
float4 psTrail(SmokePixel p) : SV_Target
{
    uint row = p.record * kTrailRecordRows;
    float4 place = tTrailRecs[row];
    if (tTrailRecs[row + 5u].w > 0.5)
        discard;
    float chord = sphereChord(place.xyz, place.w, p.world, int2(p.pos.xy * mtrRes.x));
    float cover = 1.0 - exp(-tTrailRecs[row + 1u].x * chord / max(2.0 * place.w, 1e-6));
    if (cover <= 0.0)
        discard;
    return float4(tTrailRecs[row + 2u].rgb * cover, cover);
}

float4 psTrailComposite(FullPixel p) : SV_Target
{
    return tTrailAcc.SampleLevel(sW0, p.uv, 0);
}

// A flame's three rows: its base relative to the camera and radius, its axis and length,
// its colour and intensity. Each is a box round the sphere that holds it; its pixels add its
// light by the chord the view ray cuts through that sphere.
SmokePixel vsTrailFlame(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    uint row = instance * kTrailFlameRows;
    float4 base = tFlames[row];
    float4 axis = tFlames[row + 1u];
    return sphereBoxVertex(base.xyz + axis.xyz * (0.5 * axis.w), max(base.w, 0.5 * axis.w), id, instance);
}

float4 psTrailFlame(SmokePixel p) : SV_Target
{
    uint row = p.record * kTrailFlameRows;
    float4 base = tFlames[row];
    float4 axis = tFlames[row + 1u];
    float radius = max(base.w, 0.5 * axis.w);
    float3 centre = base.xyz + axis.xyz * (0.5 * axis.w);
    float chord = sphereChord(centre, radius, p.world, int2(p.pos.xy - mfViewport.xy));
    if (chord <= 0.0)
        discard;
    float4 light = tFlames[row + 2u];
    return float4(light.rgb * light.a * chord / (2.0 * radius), 0.0);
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
