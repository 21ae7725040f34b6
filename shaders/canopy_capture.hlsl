Texture2D<float> tCanopyCaptureShadow : register(t48);

TerrainPixel vsCanopyCapture(uint id : SV_VertexID)
{
    // Will place a tree's cards in the capture view of tCapture and tCaptureEye; neutral for now.
    TerrainPixel o = (TerrainPixel)0;
    o.pos = float4(0.0, 0.0, 0.0, 1.0);
    return o;
}

float psCanopyCaptureShadow(TerrainPixel p) : SV_Target
{
    return p.pos.z;
}

float4 psCanopyCapture(TerrainPixel p) : SV_Target
{
    // Will shade the captured canopy lit by the sun through tCanopyCaptureShadow; neutral for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

TerrainPixel vsCanopyPack(uint id : SV_VertexID)
{
    TerrainPixel o = (TerrainPixel)0;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float4 psCanopyPack(TerrainPixel p) : SV_Target
{
    // Will pack the captured views into the canopy atlas; neutral for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}
