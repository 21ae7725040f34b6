// The host's overlay: pictures, glowing shapes and the composite over the frame.

cbuffer Overlay : register(b0) {
    float4 target;
    float4 mode;
    float4 texel;
    float4 circle;
    float4 box;
};

Texture2D image : register(t0);
Texture2D layer : register(t1);
Texture2D glow : register(t2);
Texture2D light : register(t3);
SamplerState linear_ : register(s0);
SamplerState point_ : register(s1);

struct OverlayVertex {
    float2 pos : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

struct OverlayPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

OverlayPixel OverlayVS(OverlayVertex v)
{
    OverlayPixel o;
    o.pos = float4(v.pos / target.xy * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    o.uv = v.uv;
    o.colour = v.colour;
    return o;
}

float4 OverlayPS(OverlayPixel p) : SV_Target
{
    float4 t = mode.x > 0.5 ? image.Sample(mode.y > 0.5 ? point_ : linear_, p.uv) : float4(1.0, 1.0, 1.0, 1.0);
    return t * p.colour;
}

float4 GlowShapePS(OverlayPixel p) : SV_Target
{
    float2 d = abs(p.pos.xy - box.xy) - box.zw;
    float inside = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
    float ring = abs(length(p.pos.xy - circle.xy) - circle.z);
    float shape = min(inside, ring);
    return p.colour * saturate(1.0 - shape / max(circle.w, 1.0));
}

OverlayPixel FullVS(uint id : SV_VertexID)
{
    OverlayPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

float4 CompositePS(OverlayPixel p) : SV_Target
{
    float4 l = layer.Sample(linear_, p.uv);
    float4 g = glow.Sample(linear_, p.uv);
    return float4(l.rgb + g.rgb * mode.z, saturate(l.a + g.a * mode.z));
}

float4 DownPS(OverlayPixel p) : SV_Target
{
    float2 o = texel.xy * 0.5;
    return 0.25 * (light.Sample(linear_, p.uv + float2(-o.x, -o.y)) + light.Sample(linear_, p.uv + float2(o.x, -o.y)) +
                   light.Sample(linear_, p.uv + float2(-o.x, o.y)) + light.Sample(linear_, p.uv + float2(o.x, o.y)));
}

float4 UpPS(OverlayPixel p) : SV_Target
{
    return light.Sample(linear_, p.uv);
}

float4 GlowPS(OverlayPixel p) : SV_Target
{
    return glow.Sample(linear_, p.uv) * mode.w;
}
