cbuffer City : register(b9) {
    float4 cCtl;
    float4 cStyleA[CITY_STYLES];
    float4 cStyleB[CITY_STYLES];
    float4 cMisc;
    float4 cSun;
    float4 cMeadow[2];
    float4 cRoadNet[2];
};

Texture2D cBld : register(t60);
Texture2D<uint> cKinds : register(t61);
Texture2D<uint> cKindMap : register(t62);
Texture2D<uint> cCells : register(t63);
Texture2D cGround : register(t64);
Texture2D cOpen : register(t65);
Texture2D cMeadowTex : register(t66);
Texture2D cCars : register(t67);
Texture2D cRoads : register(t68);
Texture2D cUrban : register(t69);
Texture2D cNetSeg : register(t70);
Texture2D<uint> cNetBin : register(t71);
Texture2D<uint> cNetIdx : register(t72);
Texture2D<uint> cCellKind : register(t73);
Texture2D cTrench : register(t75);

float cityKmLandmark(float2 xz)
{
    return cBld.SampleLevel(tMaterialSmp, xz * cCtl.xy, 0).w;
}

float cityGrassK(float2 xz)
{
    return cMeadowTex.SampleLevel(tMaterialSmp, xz * cMeadow[0].xy, 0).g;
}
