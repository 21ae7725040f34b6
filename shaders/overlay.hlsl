// The recreated HUD's overlay: shapes drawn into a paint plane and a light plane, the glow
// of the shapes that glow, and the composite of both over the frame.

cbuffer Overlay : register(b0) {
    float4 target; // the target's width and height, and their inverses
    float4 mode;   // x: 1 for paint, 0 for light; y: 1 textured; z: the glow's strength;
                   // w: the image's sampling (0 linear, 1 point, 2 pixel art), or in the
                   // composite the planes' sample count
    float4 texel;  // the image's width and height, and their inverses (the source's in a
                   // full-screen pass, the planes' in the composite)
    float4 circle; // the rounded box's centre and corner radius; w: the pixel-art scale
    float4 box;    // the rounded box's inner half width and half height; in the composite
                   // xy: the move from the target onto the planes
};

Texture2D image : register(t0);
Texture2D paint : register(t1);
Texture2D glow : register(t2);
Texture2D light : register(t3);
// The planes as drawn with more than one sample, read by the composite in place of a resolve.
Texture2DMS<float4> paintSamples : register(t4);
Texture2DMS<float4> lightSamples : register(t5);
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

struct OverlayPlanes {
    float4 paint : SV_Target0;
    float4 light : SV_Target1;
};

OverlayPixel OverlayVS(OverlayVertex v)
{
    OverlayPixel o;
    o.pos = float4(v.pos * target.zw * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    o.uv = v.uv;
    o.colour = v.colour;
    return o;
}

float4 imageSample(float2 uv)
{
    if (mode.w > 1.5) {
        // Pixel art on its 4x texture: sharp texel edges, blended across one pixel.
        float2 size = texel.xy * circle.w;
        float2 t = uv * size;
        float2 edge = clamp((frac(t) - 0.5) / max(fwidth(t), 1e-5), -0.5, 0.5);
        return image.Sample(linear_, (floor(t) + 0.5 + edge) / size);
    }
    return mode.w > 0.5 ? image.Sample(point_, uv) : image.Sample(linear_, uv);
}

// The corner box's coverage: from 1 inside to 0 outside across one pixel at its edge.
float cornerCoverage(float2 pos)
{
    float2 q = abs(pos - circle.xy) - box.xy;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - circle.z;
    return saturate(0.5 - d);
}

float4 shade(OverlayPixel p)
{
    float4 c = p.colour;
    if (mode.y > 0.5)
        c *= imageSample(p.uv);
    if (circle.z > 0.0)
        c *= cornerCoverage(p.pos.xy);
    return c;
}

OverlayPlanes OverlayPS(OverlayPixel p)
{
    float4 c = shade(p);
    OverlayPlanes o;
    if (mode.x > 0.5) {
        o.paint = float4(c.rgb * c.a, c.a);
        o.light = float4(0.0, 0.0, 0.0, c.a);
    } else {
        o.paint = float4(0.0, 0.0, 0.0, 0.0);
        o.light = float4(c.rgb, 0.0);
    }
    return o;
}

float4 GlowShapePS(OverlayPixel p) : SV_Target
{
    float4 c = shade(p);
    return float4(c.rgb * c.a, c.a);
}

OverlayPixel FullVS(uint id : SV_VertexID)
{
    OverlayPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

// The composite draws one area of the target at a time, reading it from where it lies on the
// planes: box.xy is the move from the target to the planes, texel the planes' size.
float2 planePosition(OverlayPixel p)
{
    return p.pos.xy + box.xy;
}

float4 composed(float4 c, float3 l, float2 at)
{
    float3 g = glow.Sample(linear_, at * texel.zw).rgb;
    return float4(saturate(l + c.rgb + g * mode.z), c.a);
}

float4 CompositePS(OverlayPixel p) : SV_Target
{
    float2 at = planePosition(p);
    float2 uv = at * texel.zw;
    return composed(paint.Sample(point_, uv), light.Sample(point_, uv).rgb, at);
}

// The same over multisampled planes: each plane's samples at the pixel averaged, as a box
// resolve would, only where the composite draws.
float4 CompositeSamplesPS(OverlayPixel p) : SV_Target
{
    int2 at = int2(planePosition(p));
    int count = max(int(mode.w), 1);
    float4 c = float4(0.0, 0.0, 0.0, 0.0);
    float3 l = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < count; ++i) {
        c += paintSamples.Load(at, i);
        l += lightSamples.Load(at, i).rgb;
    }
    return composed(c / float(count), l / float(count), planePosition(p));
}

// A 4-tap box average of the level below, drawn at half its size.
float4 DownPS(OverlayPixel p) : SV_Target
{
    float2 o = texel.zw * 0.5;
    return 0.25 * (glow.Sample(linear_, p.uv + float2(-o.x, -o.y)) + glow.Sample(linear_, p.uv + float2(o.x, -o.y)) +
                   glow.Sample(linear_, p.uv + float2(-o.x, o.y)) + glow.Sample(linear_, p.uv + float2(o.x, o.y)));
}

// A 3 x 3 tent (weights 4 in the middle, 2 at the sides, 1 at the corners) of the smaller level.
float4 UpPS(OverlayPixel p) : SV_Target
{
    float2 o = texel.zw;
    float4 sum = 4.0 * glow.Sample(linear_, p.uv);
    sum += 2.0 * (glow.Sample(linear_, p.uv + float2(o.x, 0.0)) + glow.Sample(linear_, p.uv - float2(o.x, 0.0)) +
                  glow.Sample(linear_, p.uv + float2(0.0, o.y)) + glow.Sample(linear_, p.uv - float2(0.0, o.y)));
    sum += glow.Sample(linear_, p.uv + o) + glow.Sample(linear_, p.uv - o) +
           glow.Sample(linear_, p.uv + float2(o.x, -o.y)) + glow.Sample(linear_, p.uv + float2(-o.x, o.y));
    return sum / 16.0;
}
