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

TerrainPixel cityVertex(uint id)
{
    TerrainPixel o;
    float4 v = sVerts[id];
    o.world = v.xyz;
    o.pos = terrainProject(v.xyz);
    o.normal = float3(0.0, 1.0, 0.0);
    return o;
}

TerrainPixel vsCity(uint id : SV_VertexID)
{
    return cityVertex(id);
}

float4 psCityColour(TerrainPixel p) : SV_Target
{
    return float4(structureColour(kCitySide, p.normal, tSun.xyz, tLight.rgb), 1.0);
}

float4 psCity(TerrainPixel p) : SV_Target
{
    return terrainLit(p, kCitySide);
}

RrTargets psCityRr(TerrainPixel p)
{
    return terrainLitRr(p, kCitySide);
}

// A structure vertex is three elements (position and material, normal and u, then v and the
// colour); a draw's vertices start at its first vertex, tPass.w.
TerrainPixel vsStruct(uint id : SV_VertexID)
{
    uint v = (uint(tPass.w) + id) * 3u;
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

TerrainPixel vsCar(uint id : SV_VertexID)
{
    return cityVertex(id);
}

float4 psCarColour(TerrainPixel p) : SV_Target
{
    return float4(structureColour(kCityMetal, p.normal, tSun.xyz, tLight.rgb), 1.0);
}

float4 psCar(TerrainPixel p) : SV_Target
{
    return terrainLit(p, kCityMetal);
}

RrTargets psCarRr(TerrainPixel p)
{
    return terrainLitRr(p, kCityMetal);
}
