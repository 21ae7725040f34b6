// The city's programs: its buildings and its cars drawn instanced from the city's records,
// and the structures' meshes.
StructuredBuffer<float4> sVerts : register(t74);

static const float3 kCitySide = float3(0.55, 0.52, 0.48);
static const float kCityEA = 0.35;
static const float kCityEB = 0.65;
static const float kCityRender = 0.62;
static const float3 kCityBrick = float3(0.45, 0.25, 0.18);
static const float3 kCityStone = float3(0.6, 0.58, 0.53);
static const float3 kCityConcrete = float3(0.58, 0.57, 0.55);
static const float3 kCityMetal = float3(0.5, 0.52, 0.55);
static const float3 kCityGlassBody = float3(0.12, 0.14, 0.16);
static const float3 kCityGlassTint = float3(0.7, 0.8, 0.85);
static const float kCityGlassF0 = 0.04;

// A city surface: its place, its normal (up-positive) and its colour.
struct CityPixel {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    // A face's normal is its leading corner's: a corner is shaded once for all the faces it bounds.
    nointerpolation float3 normal : TEXCOORD1;
    float3 colour : TEXCOORD2;
};

// The cell draw an instance of the pass's group belongs to: the group's records start at
// tPass4.x and number tPass4.y, each with the group's instances before it; the last record
// that starts at or before the instance holds it.
uint cityRecordOf(uint instance)
{
    uint first = uint(tPass4.x);
    uint low = 0u;
    uint high = max(uint(tPass4.y), 1u) - 1u;
    // The middle taken from the span, not the sum, which a count past 2^31 would wrap.
    while (low < high) {
        uint middle = low + (high - low + 1u) / 2u;
        if (uint(cCells[2u * (first + middle) + 1u].x) <= instance)
            low = middle;
        else
            high = middle - 1u;
    }
    return first + low;
}

// A building's height in world units: its own when it has one, else its storeys (between its
// style's least and most, blended by the cell's zone, placed by its rank) of the style's
// storey height; 3 m a storey without a style.
float cityBuildingHeight(float4 size, float4 axes, float4 look, float zone)
{
    if (look.w != 0.0)
        return abs(look.w);
    float u = max(cCtl.y, 0.0001);
    uint style = uint(axes.w);
    if (style >= uint(CITY_STYLES) || cStyleA[style].x <= 0.0)
        return 3.0 / u;
    float lo = lerp(cStyleA[style].y, cStyleB[style].x, zone);
    float hi = lerp(cStyleA[style].z, cStyleB[style].y, zone);
    float storeys = max(1.0, floor(lo + (hi - lo) * axes.z + 0.5));
    return cStyleA[style].x * storeys / u;
}

// Corner c of a box's face f (four sides, then the top): the box's half sizes along and
// across, its foot and top heights (y down) and its centre; the face's outward normal in the
// box's own frame (x along, y up, z across).
void cityBoxCorner(uint f, uint c, float2 halves, float2 centre, float foot, float top, out float3 local,
                   out float3 normal)
{
    float2 corners[4] = {float2(-1.0, -1.0), float2(1.0, -1.0), float2(1.0, 1.0), float2(-1.0, 1.0)};
    if (f < 4u) {
        float2 a = corners[f] * halves;
        float2 b = corners[(f + 1u) % 4u] * halves;
        float2 at = (c & 1u) != 0u ? b : a;
        local = float3(centre.x + at.x, (c & 2u) != 0u ? top : foot, centre.y + at.y);
        float2 outward = normalize(float2(b.y - a.y, a.x - b.x));
        normal = float3(outward.x, 0.0, outward.y);
        if (dot(outward, (a + b) * 0.5) < 0.0)
            normal = -normal;
    } else {
        local = float3(centre.x + ((c & 1u) != 0u ? halves.x : -halves.x), top,
                       centre.y + ((c & 2u) != 0u ? halves.y : -halves.y));
        normal = float3(0.0, 1.0, 0.0);
    }
}

// A vertex of a building: instance `instance` of the pass's group, corner `id` of the
// building's 32 as the city's index lists number them (cityQuadIndices), four a group: the
// outer walls' feet and their tops at the parapet's top, the parapets' inner tops and the
// flat roof's corners, and two rooftop boxes' feet and tops (on buildings over 28 m only;
// collapsed elsewhere). Its normal is that of the face it leads: a foot's its wall's, an
// inner top's its inner face's, the rest up.
CityPixel vsCity(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    uint record = cityRecordOf(instance);
    float4 cell = cCells[2u * record];
    float4 draw = cCells[2u * record + 1u];
    uint kind = uint(cell.w);
    uint building = uint(cKinds[kind].x) + uint(draw.w) + (instance - uint(draw.x));
    float4 size = cBld[3u * building];
    float4 axes = cBld[3u * building + 1u];
    float4 look = cBld[3u * building + 2u];
    float u = max(cCtl.y, 0.0001);
    float base = draw.z;
    float height = cityBuildingHeight(size, axes, look, cell.z);
    uint style = min(uint(axes.w), uint(CITY_STYLES) - 1u);
    bool house = look.w <= 0.0 && uint(axes.w) < uint(CITY_STYLES) && cStyleA[style].w != 0.0;
    float parapet = house ? 0.0 : cCtl.z / u;
    float2 halves = size.zw;
    float inset = min(0.3 / u, 0.25 * min(halves.x, halves.y));
    float roof = base - height;
    float top = roof - parapet;
    uint group = id / 4u;
    uint k = id % 4u;
    float3 local;
    float3 normal;
    float3 up = float3(0.0, 1.0, 0.0);
    if (group == 0u) {
        cityBoxCorner(k, 0u, halves, float2(0.0, 0.0), base, top, local, normal);
    } else if (group == 1u) {
        cityBoxCorner(k, 2u, halves, float2(0.0, 0.0), base, top, local, normal);
        normal = up;
    } else if (group == 2u) {
        cityBoxCorner(k, 2u, halves - inset, float2(0.0, 0.0), roof, top, local, normal);
        normal = -normal;
    } else if (group == 3u) {
        cityBoxCorner(k, 0u, halves - inset, float2(0.0, 0.0), roof, top, local, normal);
        normal = up;
    } else {
        uint box = (group - 4u) / 2u;
        bool tall = height * u > 28.0;
        float2 boxHalf = tall ? halves * float2(0.2, 0.25) : float2(0.0, 0.0);
        float2 centre = float2((box == 0u ? -0.4 : 0.4) * halves.x, 0.0);
        float rise = tall ? 3.0 / u : 0.0;
        bool boxTop = (group & 1u) != 0u;
        cityBoxCorner(k, boxTop ? 2u : 0u, boxHalf, centre, roof, roof - rise, local, normal);
        if (boxTop)
            normal = up;
    }
    float2 along = axes.xy;
    float2 across = float2(-along.y, along.x);
    CityPixel o;
    float2 xz = cell.xy + size.xy + local.x * along + local.z * across;
    o.world = float3(xz.x, local.y, xz.y);
    o.pos = groundClip(o.world);
    float2 n = normal.x * along + normal.z * across;
    o.normal = float3(n.x, normal.y, n.y);
    o.colour = look.rgb;
    return o;
}

TerrainPixel cityTerrainPixel(CityPixel p)
{
    TerrainPixel t;
    t.pos = p.pos;
    t.world = p.world;
    t.normal = p.normal;
    return t;
}

// A building's or a car's three pixel programs: plainly lit, lit through the air, and the
// guide-writing twin.
#define CITY_PIXEL_PROGRAMS(PLAIN, LIT, GUIDES) \
    float4 PLAIN(CityPixel p) : SV_Target \
    { \
        return float4(structureColour(p.colour, p.normal, tSun.xyz, tLight.rgb), 1.0); \
    } \
    float4 LIT(CityPixel p) : SV_Target { return terrainLit(cityTerrainPixel(p), p.colour); } \
    RrTargets GUIDES(CityPixel p) { return terrainLitRr(cityTerrainPixel(p), p.colour); }

CITY_PIXEL_PROGRAMS(psCityColour, psCity, psCityRr)

TerrainPixel cityVertex(uint id)
{
    TerrainPixel o;
    float4 v = sVerts[id];
    o.world = v.xyz;
    o.pos = groundClip(v.xyz);
    o.normal = float3(0.0, 1.0, 0.0);
    return o;
}

// A structure vertex is three elements (position and material, normal and u, then v and the
// colour), kept once for every triangle that shares it; a draw's run of the structures' index
// list names them.
TerrainPixel vsStruct(uint id : SV_VertexID)
{
    uint v = id * 3u;
    TerrainPixel o = cityVertex(v);
    o.normal = sVerts[v + 1u].xyz;
    return o;
}

float4 psStructColour(TerrainPixel p) : SV_Target
{
    return float4(structureColour(kCityConcrete, p.normal, tSun.xyz, tLight.rgb), 1.0);
}

float4 psStruct(TerrainPixel p) : SV_Target
{
    return terrainLit(p, kCityConcrete);
}

RrTargets psStructRr(TerrainPixel p)
{
    return terrainLitRr(p, kCityConcrete);
}

// The colours of the cars' three classes: a saloon, a van and a lorry.
float3 cityCarColour(uint vehicleClass, float random)
{
    float3 paints[4] = {float3(0.62, 0.08, 0.07), float3(0.85, 0.85, 0.82), float3(0.1, 0.16, 0.35),
                        float3(0.18, 0.18, 0.18)};
    return vehicleClass == 2u ? float3(0.75, 0.72, 0.66) : paints[min(uint(random * 4.0), 3u)];
}

// A vertex of a car: instance `instance` of the pass's car group, corner `id` of its 16 as
// the city's index lists number them: the body's feet and tops, then the cabin's; a foot's
// normal is its side's, a top's up. The car runs along
// its lane from the lane's start at its speed (world units a second) from its phase, at the
// world's time (tMisc.z), its height between the lane's two ends.
CityPixel vsCar(uint id : SV_VertexID, uint instance : SV_InstanceID)
{
    uint record = cityRecordOf(instance);
    float4 cell = cCells[2u * record];
    float4 draw = cCells[2u * record + 1u];
    uint car = uint(draw.w) + (instance - uint(draw.x));
    float4 lane = cCars[3u * car];
    float4 run = cCars[3u * car + 1u];
    float4 kind = cCars[3u * car + 2u];
    float u = max(cCtl.y, 0.0001);
    float span = max(run.x, 0.0001);
    float along = fmod(run.y + run.z * tMisc.z, span);
    float share = saturate(along / span);
    float2 dir = lane.zw;
    float2 at = cell.xy + lane.xy + dir * along;
    float ground = lerp(kind.x, kind.y, share);
    uint vehicleClass = uint(kind.z);
    // Metres: half length, half width and height of the body; the cabin's over it.
    float3 body = vehicleClass == 2u ? float3(5.0, 1.25, 2.6) : vehicleClass == 1u ? float3(2.5, 1.0, 1.4)
                                                                                 : float3(2.2, 0.9, 0.7);
    float cabin = vehicleClass == 0u ? 0.6 : 0.0;
    uint group = id / 4u;
    uint k = id % 4u;
    uint corner = (group & 1u) != 0u ? 2u : 0u;
    float3 local;
    float3 normal;
    float lift = 0.25 / u;
    if (group < 2u)
        cityBoxCorner(k, corner, body.xy / u, float2(0.0, 0.0), ground - lift, ground - lift - body.z / u, local,
                      normal);
    else
        cityBoxCorner(k, corner, float2(0.55, 0.85) * body.xy / u, float2(-0.1 * body.x / u, 0.0),
                      ground - lift - body.z / u, ground - lift - (body.z + cabin) / u, local, normal);
    if (corner != 0u)
        normal = float3(0.0, 1.0, 0.0);
    float2 across = float2(-dir.y, dir.x);
    CityPixel o;
    float2 xz = at + local.x * dir + local.z * across;
    o.world = float3(xz.x, local.y, xz.y);
    o.pos = groundClip(o.world);
    float2 n = normal.x * dir + normal.z * across;
    o.normal = float3(n.x, normal.y, n.y);
    o.colour = cityCarColour(vehicleClass, run.w);
    return o;
}

CITY_PIXEL_PROGRAMS(psCarColour, psCar, psCarRr)
