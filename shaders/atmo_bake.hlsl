// Bakes the atmosphere's tables: transmittance, sky view and the aerial-perspective layers.

struct BakePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

struct AirTargets {
    float4 light : SV_Target0;
    float4 transmittance : SV_Target1;
};

BakePixel bvs(uint id : SV_VertexID)
{
    BakePixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float4 psAtmoT(BakePixel p) : SV_Target
{
    // Will integrate the optical depth of atmoRay, atmoMie and atmoOzone; neutral (clear air) for now.
    return float4(1.0, 1.0, 1.0, 1.0);
}

float4 psAtmoSky(BakePixel p) : SV_Target
{
    // Will integrate single and multiple scattering along the view ray; neutral (black sky) for now.
    return float4(0.0, 0.0, 0.0, 1.0);
}

AirTargets psAtmoAir(BakePixel p)
{
    // Will fill the kAirW by kAirH by kAirD aerial table's light and transmittance; neutral for now.
    AirTargets o;
    o.light = float4(0.0, 0.0, 0.0, 1.0);
    o.transmittance = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}
