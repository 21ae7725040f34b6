cbuffer Water : register(b7) {
    float4 wCtl;
    float4 wMapA;
    float4 wMapB;
    float4 wAbsorb;
    float4 wScatter;
    float4 wSand;
    float4 wRock;
    float4 wWave;
    float4 wWave2;
    float4 wWave3;
    float4 wFoamCol;
    float4 wAbsorbT;
    float4 wScatterT;
    float4 wSun;
    float4 wTile;
    float4 wTile2;
    float4 wTile3;
    float4 wDisp;
    float4 wFoam2;
    float4 wSss;
};

Texture2D wMap : register(t31);
Texture2D wWave0 : register(t32);
Texture2D wWave1 : register(t33);
Texture2D wWave2t : register(t34);
Texture2D wWaveD0 : register(t35);
Texture2D wWaveD1 : register(t36);
Texture2D wWaveD2 : register(t37);
Texture2D wWaveJ0 : register(t38);
Texture2D wWaveJ1 : register(t39);
Texture2D wWaveJ2 : register(t40);
SamplerState wSmp : register(s3);

// The water map at a ground position: depth below the surface in x, shore distance in y.
float4 wField(float2 xz)
{
    return wMap.SampleLevel(wSmp, (xz - wMapA.xy) * wMapA.zw, 0);
}

float wUpwelling(float2 xz)
{
    return saturate(wField(xz).y * wMapB.x);
}

float wDetailBar(float distance)
{
    return saturate(1.0 - distance * wCtl.y);
}

float3 wCascade(Texture2D t, float2 xz, float4 tile)
{
    return t.SampleLevel(wSmp, xz * tile.x, 0).xyz * tile.y;
}

float wShapeBand(float depth)
{
    return saturate(depth * wWave.x);
}

float3 wWaveShape(float2 xz)
{
    return wCascade(wWave0, xz, wTile) + wCascade(wWave1, xz, wTile2) + wCascade(wWave2t, xz, wTile3);
}

float3 wVertexShape(float3 world, float distance)
{
    return world + wWaveShape(world.xz) * wShapeBand(wField(world.xz).x) * wDetailBar(distance) * wDisp.x;
}
