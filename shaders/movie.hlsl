// Film frames from their Y, Cb and Cr planes, and the overlay picture placed over them.

cbuffer MovieCb : register(b2) {
    float4 rowR;
    float4 rowG;
    float4 rowB;
    float4 lumaSize;
};

Texture2D<float> planeY : register(t0);
Texture2D<float> planeCb : register(t1);
Texture2D<float> planeCr : register(t2);
Texture2D overlayTex : register(t3);
SamplerState smpMovie : register(s0);

struct MoviePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

MoviePixel vsMovie(uint id : SV_VertexID)
{
    MoviePixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float3 movieColour(float2 uv)
{
    float4 ycc = float4(planeY.SampleLevel(smpMovie, uv, 0), planeCb.SampleLevel(smpMovie, uv, 0),
                        planeCr.SampleLevel(smpMovie, uv, 0), 1.0);
    return saturate(float3(dot(rowR, ycc), dot(rowG, ycc), dot(rowB, ycc)));
}

float4 psMovie(MoviePixel p) : SV_Target
{
    float2 dx = ddx(p.uv);
    float2 dy = ddy(p.uv);
    float2 footprint = max(abs(dx), abs(dy)) * lumaSize.xy;
    if (footprint.x <= 1.25 && footprint.y <= 1.25)
        return float4(movieColour(p.uv), 1.0);
    float3 c = movieColour(p.uv + 0.25 * dx + 0.25 * dy) + movieColour(p.uv + 0.25 * dx - 0.25 * dy) +
               movieColour(p.uv - 0.25 * dx + 0.25 * dy) + movieColour(p.uv - 0.25 * dx - 0.25 * dy);
    return float4(c * 0.25, 1.0);
}

float4 psMovieOverlay(MoviePixel p) : SV_Target
{
    float2 size = rowG.xy;
    float2 scale = max(rowG.zw, 1.0);
    float2 texel = lerp(rowR.xy, rowR.zw, p.uv) * size;
    float2 base = floor(texel - 0.5) + 0.5;
    float2 f = saturate((texel - base - 0.5) * scale + 0.5);
    return overlayTex.SampleLevel(smpMovie, (base + f) / size, 0);
}
