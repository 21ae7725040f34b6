// Carries the world's picture between its own set and the frame's targets: upscaling, the
// multi-sampled colour and layers, the world's mark raised into a stencil and drawn from
// one, the probe of the device's rounding, and the side passes of Ray Reconstruction.

cbuffer Upscale : register(b1) {
    float4 upSrc;   // source width, height, 1/width, 1/height
    float4 upDst;   // target width, height, 1/width, 1/height
    float4 upMode;  // x same size, y z an offset, w the conversion
    float4 upClamp; // the source rectangle: left, top, last x, last y
};

Texture2D upColour : register(t84);
Texture2DMS<float4> upLayerMs : register(t85);
Texture2D upLayerOne : register(t86);
Texture2DMS<float4> upBitMs : register(t87);
Texture2D upBitOne : register(t88);
Texture2DMS<float4> upColourMs : register(t89);
StructuredBuffer<float> upProbes : register(t90);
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

// The target pixel's centre.
float2 upCentre(UpscalePixel p)
{
    return floor(p.pos.xy) + 0.5;
}

// The source pixel a target pixel reads, inside the source rectangle.
int2 upSourcePixel(UpscalePixel p)
{
    return int2(clamp(floor(upCentre(p) * upSrc.xy / upDst.xy), upClamp.xy, upClamp.zw));
}

// 2: linear light to display values; 1: display values to linear light; else unchanged.
float4 upConvert(float4 c)
{
    if (upMode.w > 1.5)
        return float4(lightToDisplay(c.r), lightToDisplay(c.g), lightToDisplay(c.b), c.a);
    if (upMode.w > 0.5)
        return float4(displayToLight(c.r, 0.0), displayToLight(c.g, 0.0), displayToLight(c.b, 0.0), c.a);
    return c;
}

float4 psWorldBit(UpscalePixel p) : SV_Target
{
    return 1.0;
}

float4 psUpscale(UpscalePixel p) : SV_Target
{
    if (upMode.x > 0.5)
        return upConvert(upColour.Load(int3(upSourcePixel(p), 0)));
    float2 at = clamp(upCentre(p) * upSrc.xy / upDst.xy, upClamp.xy + 0.5, upClamp.zw + 0.5) * upSrc.zw;
    return upConvert(upColour.SampleLevel(upLinear, at, 0));
}

float4 psColourMs(UpscalePixel p, uint s : SV_SampleIndex) : SV_Target
{
    return upConvert(upColourMs.Load(upSourcePixel(p), s));
}

float4 psPlace(UpscalePixel p) : SV_Target
{
    int2 at = int2(clamp(floor(p.pos.xy) - upMode.yz, upClamp.xy, upClamp.zw));
    return upConvert(upColour.Load(int3(at, 0)));
}

float4 psLayerMs(UpscalePixel p, uint s : SV_SampleIndex) : SV_Target
{
    return upLayerMs.Load(upSourcePixel(p), s);
}

float4 psLayerOne(UpscalePixel p) : SV_Target
{
    return upLayerOne.Load(int3(upSourcePixel(p), 0));
}

float4 psRaiseMs(UpscalePixel p, uint s : SV_SampleIndex) : SV_Target
{
    if (upBitMs.Load(upSourcePixel(p), s).r < 0.5)
        discard;
    return 0.0;
}

float4 psRaiseOne(UpscalePixel p) : SV_Target
{
    if (upBitOne.Load(int3(upSourcePixel(p), 0)).r < 0.5)
        discard;
    return 0.0;
}

float4 psProbe(UpscalePixel p) : SV_Target
{
    uint2 at = uint2(p.pos.xy);
    return float4(upProbes[at.y * uint(upMode.y) + at.x].xxx, 1.0);
}

// A noise of the given amount multiplied into the colour: Thomas Wang's integer hash of
// the pixel and the seed.
float4 psRrNoise(UpscalePixel p) : SV_Target
{
    uint2 at = uint2(p.pos.xy);
    uint s = at.x * 1973u + at.y * 9277u + uint(upMode.y) * 26699u;
    s = (s ^ 61u) ^ (s >> 16);
    s = s * 9u;
    s = s ^ (s >> 4);
    s = s * 0x27D4EB2Du;
    s = s ^ (s >> 15);
    float n = float(s & 0xFFFFu) / 65535.0 * 2.0 - 1.0;
    return float4((1.0 + upMode.x * n).xxx, 1.0);
}

struct RrCapped {
    float4 colour : SV_Target0;
    float4 over : SV_Target1;
};

// Caps the colour at the ceiling (x) and scales it (z); what was over goes to target 1,
// with last frame's over light carried along the motion at the history weight (y).
RrCapped psRrCap(UpscalePixel p)
{
    int2 at = int2(p.pos.xy);
    float4 c = upColour.Load(int3(at, 0));
    float m = max(c.r, max(c.g, c.b));
    float k = m > upMode.x ? upMode.x / m : 1.0;
    float scale = upMode.z > 0.0 ? upMode.z : 1.0;
    float3 over = min(c.rgb - c.rgb * k, 65000.0);
    if (upMode.y > 0.0) {
        float2 was = floor(float2(at) + 0.5 + upMotion.Load(int3(at, 0)));
        if (all(was >= upClamp.xy) && all(was <= upClamp.zw))
            over = max(over, upOver.Load(int3(int2(was), 0)).rgb * upMode.y);
    }
    RrCapped o;
    o.colour = float4(c.rgb * k * scale, c.a);
    o.over = float4(over, 0.0);
    return o;
}

// Ray Reconstruction's output into the frame's picture: its scale undone, weighted by the
// moving bodies' shade, and the light the cap took off given back.
float4 psRrGive(UpscalePixel p) : SV_Target
{
    float2 q = floor(p.pos.xy) - upMode.yz;
    float4 c = upColour.Load(int3(int2(q), 0));
    if (upSrc.z > 0.0)
        c.rgb *= upSrc.z;
    float2 render = clamp((q + 0.5) * upSrc.xy + upDst.xy, upClamp.xy + 0.5, upClamp.zw + 0.5);
    float2 s = render - 0.5;
    float2 f = frac(s);
    float2 b = floor(s);
    int2 n[4] = {int2(clamp(b, upClamp.xy, upClamp.zw)), int2(clamp(b + float2(1, 0), upClamp.xy, upClamp.zw)),
                 int2(clamp(b + float2(0, 1), upClamp.xy, upClamp.zw)),
                 int2(clamp(b + float2(1, 1), upClamp.xy, upClamp.zw))};
    float w[4] = {(1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y};
    if (upSrc.w > 0.5) {
        float lit[4];
        float slot[4];
        float least = 2.0;
        for (int i = 0; i < 4; ++i) {
            float3 h = upShade.Load(int3(n[i], 0)).xyz;
            lit[i] = h.y > 0.0 ? saturate(1.0 - h.x / h.y) : 1.0;
            slot[i] = h.z;
            least = min(least, lit[i]);
        }
        float chosen = 0.0;
        bool found = false;
        for (int j = 0; j < 4; ++j)
            if (!found && lit[j] == least) {
                chosen = slot[j];
                found = true;
            }
        float sum = 0.0;
        float weight = 0.0;
        for (int k = 0; k < 4; ++k)
            if (abs(slot[k] - chosen) <= 0.5) {
                sum += lit[k] * w[k];
                weight += w[k];
            }
        c.rgb *= weight > 0.0 ? sum / weight : least;
    }
    if (upMode.x <= 0.0)
        return c;
    float3 over = 0.0;
    for (int i = 0; i < 4; ++i) {
        float3 o = upOver.Load(int3(n[i], 0)).rgb;
        if (max(o.r, max(o.g, o.b)) >= 1e-30)
            over += o * w[i];
    }
    float a = saturate(max(c.r, max(c.g, c.b)) / upMode.w);
    return float4(c.rgb + over * a * smoothstep(0.05, 0.25, a), c.a);
}
