// Places the world's picture on the output: upscaling, the multi-sampled layers, the raised
// layers and the guides of ray reconstruction.

cbuffer Upscale : register(b1) {
    float4 upSrc;
    float4 upDst;
    float4 upMode;
    float4 upClamp;
};

Texture2D upColour : register(t84);
Texture2DMS<float4> upLayerMs : register(t85);
Texture2D upLayerOne : register(t86);
Texture2DMS<float4> upBitMs : register(t87);
Texture2D upBitOne : register(t88);
Texture2DMS<float4> upColourMs : register(t89);
Texture2D upProbes : register(t90);
Texture2D upOver : register(t91);
Texture2D<float2> upMotion : register(t92);
Texture2D upShade : register(t93);
SamplerState upLinear : register(s1);

struct UpscalePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

UpscalePixel vsUpscale(uint id : SV_VertexID)
{
    UpscalePixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float2 upSource(float2 uv)
{
    return clamp(upSrc.xy + uv * upSrc.zw, upClamp.xy, upClamp.zw);
}

float4 psWorldBit(UpscalePixel p) : SV_Target
{
    return upBitOne.SampleLevel(upLinear, upSource(p.uv), 0);
}

float4 psUpscale(UpscalePixel p) : SV_Target
{
    return upColour.SampleLevel(upLinear, upSource(p.uv), 0);
}

float4 psColourMs(UpscalePixel p) : SV_Target
{
    float4 sum = 0.0;
    int n = int(max(1.0, upMode.y));
    for (int s = 0; s < n; ++s)
        sum += upColourMs.Load(int2(p.pos.xy), s);
    return sum / float(n);
}

float4 psPlace(UpscalePixel p) : SV_Target
{
    return upColour.SampleLevel(upLinear, upSource(p.uv), 0) * upMode.x;
}

float4 psLayerMs(UpscalePixel p) : SV_Target
{
    return upLayerMs.Load(int2(p.pos.xy), 0);
}

float4 psLayerOne(UpscalePixel p) : SV_Target
{
    return upLayerOne.Load(int3(p.pos.xy, 0));
}

float4 psRaiseMs(UpscalePixel p) : SV_Target
{
    float4 c = upLayerMs.Load(int2(p.pos.xy), 0);
    return float4(displayToLight(c.r, 0.0), displayToLight(c.g, 0.0), displayToLight(c.b, 0.0), c.a);
}

float4 psRaiseOne(UpscalePixel p) : SV_Target
{
    float4 c = upLayerOne.Load(int3(p.pos.xy, 0));
    return float4(displayToLight(c.r, 0.0), displayToLight(c.g, 0.0), displayToLight(c.b, 0.0), c.a);
}

float4 psRrNoise(UpscalePixel p) : SV_Target
{
    // Will write the ray reconstruction's noise guide; neutral (no noise) for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

float4 psRrCap(UpscalePixel p) : SV_Target
{
    // Will cap the reconstructed colour by upShade; neutral (passes the colour) for now.
    return upColour.Load(int3(p.pos.xy, 0));
}

float4 psRrGive(UpscalePixel p) : SV_Target
{
    // Will hand the guides with upMotion to the reconstruction; neutral for now.
    return float4(upMotion.Load(int3(p.pos.xy, 0)), 0.0, 0.0);
}

float4 psProbe(UpscalePixel p) : SV_Target
{
    return upProbes.SampleLevel(upLinear, p.uv, 0) + upOver.SampleLevel(upLinear, p.uv, 0) * 0.0;
}
