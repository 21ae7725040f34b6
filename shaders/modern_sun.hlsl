// The sun's bloom, light shafts and lens ghosts over the finished picture.

// @DISPLAY@

// @LIGHT@

// @ATMO@

// @GHOSTS@

cbuffer Post : register(b0) {
    float4 disp;
    float4 texel;
    float4 sun;
    float4 sunCol;
    float4 tune;
    float4 tune2;
    float4 dbg;
    float4 origin;
};

Texture2D src : register(t0);
Texture2D bloom : register(t1);
Texture2D mask : register(t2);
Texture2D shaft : register(t3);
Texture2D hudDisplay : register(t49);
SamplerState smp : register(s0);
SamplerState smpOut : register(s1);

struct PostPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

PostPixel vs(uint id : SV_VertexID)
{
    PostPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float lum(float3 c)
{
    return dot(c, float3(0.299, 0.587, 0.114));
}

// The sun's colour at its brightest channel's 1.
float3 sunTint()
{
    return sunCol.rgb / max(max(sunCol.r, max(sunCol.g, sunCol.b)), 0.001);
}

// The shown rectangle's (u, v) in the source: the rectangle in console memory of 1024 by 512,
// or the whole source when it is a picture of the frame ledger.
float2 sourceUv(float2 uv)
{
    return origin.z > 0.5 ? uv : displayUv(disp, uv, 1.0 / texel.xy);
}

float maskAt(float2 uv)
{
    return mask.SampleLevel(smp, sourceUv(uv), 0).r;
}

// The 4 by 4 Bayer matrix, a nibble an entry: rows 0 and 1 in the first word and rows 2 and 3
// in the second, the first column lowest. Shifted out of two words rather than indexed from a
// table, which a software device would build in every pixel's own memory before reading it.
static const uint2 kBayerNibbles = uint2(0x6E4CA280u, 0x5D7F91B3u);

float bayerAt(uint2 at)
{
    uint word = at.y < 2 ? kBayerNibbles.x : kBayerNibbles.y;
    return float((word >> (((at.y & 1u) * 4u + at.x) * 4u)) & 15u);
}
static const float3 kFringe = float3(0.955, 1.0, 1.045);

// The share of the sun's disc the layer shows: 0.2 for each of five points on it.
float sunVisibility()
{
    if (sun.w < 0.5)
        return 0.0;
    float rx = max(tune2.z, 1.0 / max(disp.z, 1.0)) * 0.6;
    float ry = rx * disp.z / max(disp.w, 1.0);
    float visible = maskAt(sun.xy) > 0.75 ? 0.2 : 0.0;
    visible += maskAt(sun.xy + float2(rx, 0.0)) > 0.75 ? 0.2 : 0.0;
    visible += maskAt(sun.xy - float2(rx, 0.0)) > 0.75 ? 0.2 : 0.0;
    visible += maskAt(sun.xy + float2(0.0, ry)) > 0.75 ? 0.2 : 0.0;
    visible += maskAt(sun.xy - float2(0.0, ry)) > 0.75 ? 0.2 : 0.0;
    return visible;
}

// The sun's own pixels and, with the bloom on, the frame's bright parts.
float4 psBright(PostPixel p) : SV_Target
{
    float m = maskAt(p.uv);
    if (m < 0.25)
        return float4(0.0, 0.0, 0.0, 1.0);
    float3 c = src.SampleLevel(smp, sourceUv(p.uv), 0).rgb;
    float l = lum(c);
    if (atmoTransport.w <= 0.5) {
        if (m > 0.75)
            return float4(sunTint() * (1.0 + sunCol.w * 200.0) * tune.z, 1.0);
        if (tune2.w <= 0.5)
            return float4(0.0, 0.0, 0.0, 1.0);
        float w = max(0.0, l - tune.x) / max(l, 0.0001);
        return float4(c * w * w * tune.y, 1.0);
    }
    float la = l * atmoSun.w;
    float share = m > 0.75 ? tune.z : (tune2.w > 0.5 ? tune.y : 0.0);
    return float4(c * (max(0.0, la - tune.x) / max(la, 0.0001)) * share * atmoOptics.x, 1.0);
}

float3 tap(float2 uv, float2 offset)
{
    return src.SampleLevel(smp, uv + offset * texel.xy, 0).rgb;
}

// Thirteen taps: the inner four at half weight, the four overlapping two-by-two boxes at an
// eighth each.
float4 psDown(PostPixel p) : SV_Target
{
    float3 a = tap(p.uv, float2(-2, 2)), b = tap(p.uv, float2(0, 2)), c = tap(p.uv, float2(2, 2));
    float3 d = tap(p.uv, float2(-2, 0)), e = tap(p.uv, float2(0, 0)), f = tap(p.uv, float2(2, 0));
    float3 g = tap(p.uv, float2(-2, -2)), h = tap(p.uv, float2(0, -2)), i = tap(p.uv, float2(2, -2));
    float3 inner = tap(p.uv, float2(-1, -1)) + tap(p.uv, float2(1, -1)) + tap(p.uv, float2(-1, 1)) +
                   tap(p.uv, float2(1, 1));
    float3 o = 0.5 * inner + 0.125 * ((a + b + d + e) + (b + c + e + f) + (d + e + g + h) + (e + f + h + i));
    return float4(o * 0.25, 1.0);
}

// A three-by-three tent, added onto the level above.
float4 psUp(PostPixel p) : SV_Target
{
    float3 o = 4.0 * tap(p.uv, float2(0, 0));
    o += 2.0 * (tap(p.uv, float2(-1, 0)) + tap(p.uv, float2(1, 0)) + tap(p.uv, float2(0, -1)) + tap(p.uv, float2(0, 1)));
    o += tap(p.uv, float2(-1, -1)) + tap(p.uv, float2(1, -1)) + tap(p.uv, float2(-1, 1)) + tap(p.uv, float2(1, 1));
    return float4(o * 0.6 / 16.0, 1.0);
}

// Light streaming from the sun: the sun's own pixels gathered along the line toward it,
// fading by 4 % a step.
float4 psShaft(PostPixel p) : SV_Target
{
    float visible = sunVisibility();
    if (visible <= 0.0 || tune.w <= 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);
    float2 aspect = float2(disp.z / max(disp.w, 1.0), 1.0);
    float r = length((sun.xy - p.uv) * aspect);
    float rd = max(tune2.z, 1.0 / max(disp.z, 1.0)) * aspect.x;
    float s = max(r, 1e-6) * 1.05 / 48.0;
    float2 toward = (sun.xy - p.uv) / max(r, 1e-6);
    float gain = atmoTransport.w > 0.5 ? atmoOptics.y : 1.0 + sunCol.w * 200.0;
    float3 sum = 0.0;
    float illum = 1.0;
    for (int k = 1; k <= 48; ++k) {
        float overlap = min((k + 0.5) * s, r + rd) - max((k - 0.5) * s, r - rd);
        if (overlap > 0.0) {
            float2 q = p.uv + toward * clamp(k * s, r - rd, r + rd);
            float3 c = maskAt(q) > 0.75 ? src.SampleLevel(smp, sourceUv(q), 0).rgb : float3(0.0, 0.0, 0.0);
            sum += c * gain * illum * overlap / s;
        }
        illum *= 0.96;
    }
    return float4(sum * 2.0 / 48.0 * tune.w * visible, 1.0);
}

// Whether the lens flare's ghosts shine: a flare asked for, the sun near the screen and seen.
bool ghostsShine()
{
    return tune2.x > 0.001 && sun.w >= 0.5 && dbg.y > 1e-7;
}

// The lens flare's ghosts along the line from the sun through the view's centre, each ring
// a little larger in blue than in red, scaled so that the title's deposit is kept.
float3 ghostLight(float2 uv)
{
    float aspect = disp.z / max(disp.w, 1.0);
    float3 sum = 0.0;
    for (int i = 0; i < kGhostN; ++i) {
        float2 at = sun.xy + (0.5 - sun.xy) * (1.0 - kGhost[i].x);
        float2 d = (uv - at) * float2(aspect, 1.0);
        float r = length(d) / max(kGhost[i].y * tune2.y, 0.0001);
        float3 s = saturate(1.0 - abs(r * kFringe - kGhost[i].z));
        sum += s * s * s * kGhost[i].w;
    }
    return sum * sunTint() * tune2.x * dbg.y / max(dbg.w, 1e-6);
}

// Scene light in display values at the frame's exposure: the film curve the block selects
// when `film`, or the shoulder on the brightest channel and the display gamma, with light
// past 1 washed toward the brightest channel's value.
float3 atmoSceneDisplay(float3 light, bool film)
{
    float3 v = max(light * atmoSun.w, 0.0);
    if (film)
        return atmoFilm(v);
    float h = max(v.r, max(v.g, v.b));
    if (h > kAtmoKnee)
        v *= (kAtmoKnee + (1.0 - kAtmoKnee) * (1.0 - exp(-(h - kAtmoKnee) / (1.0 - kAtmoKnee)))) / h;
    float3 ex = pow(min(v, 1.0), 1.0 / max(atmoMisc.y, 0.1));
    float white = max(ex.r, max(ex.g, ex.b));
    float w = saturate((h - 1.0) / (h + 4.0));
    return ex + (white - ex) * w;
}

// The frame with the sun's light added: the bloom and shafts screened over the picture, the
// ghosts on top when they shine, dithered wherever light was added. With the atmosphere's
// transport (`light`) the picture holds scene light: the light is added as light and the sum
// graded for display, while the pixels outside the layer show the HUD's picture as it is.
// The choices are the frame's own, the same at every pixel; the programs that take them as
// given leave out the work of the others, which a device that runs every branch under a mask
// would otherwise do at each pixel of the window.
float4 composite(PostPixel p, bool light, bool film, bool ghosts)
{
    float3 base = src.SampleLevel(smpOut, sourceUv(p.uv), 0).rgb;
    float3 c = bloom.SampleLevel(smp, p.uv, 0).rgb + shaft.SampleLevel(smp, p.uv, 0).rgb;
    float3 flare = ghosts ? ghostLight(p.uv) : float3(0.0, 0.0, 0.0);
    float3 o;
    if (light) {
        if (maskAt(p.uv) < 0.25)
            return float4(hudDisplay.SampleLevel(smpOut, sourceUv(p.uv), 0).rgb, 1.0);
        o = atmoSceneDisplay(base + c + flare / max(atmoSun.w, 0.0001), film);
    } else {
        o = saturate(base + max(1.0 - base, 0.0) * (1.0 - exp(-c)) + flare);
    }
    float3 added = c + flare;
    if (max(added.r, max(added.g, added.b)) > 0.0) {
        uint2 at = uint2(p.pos.xy - origin.xy) % 4;
        o += (bayerAt(at) / 16.0 - 0.5) / 255.0;
    }
    return float4(o, 1.0);
}

// The scan-out's composite, or the `debug.sun_show` view asked for in its place: the layer,
// the chain's level 0, the shaft buffer or the sun's visibility as grey.
float4 psFinal(PostPixel p) : SV_Target
{
    if (dbg.x > 0.5) {
        if (dbg.x < 1.5)
            return float4(maskAt(p.uv).xxx, 1.0);
        if (dbg.x < 2.5)
            return float4(bloom.SampleLevel(smp, p.uv, 0).rgb, 1.0);
        if (dbg.x < 3.5)
            return float4(shaft.SampleLevel(smp, p.uv, 0).rgb, 1.0);
        return float4(sunVisibility().xxx, 1.0);
    }
    return composite(p, atmoTransport.w > 0.5, atmoFilmOn(), ghostsShine());
}

// The composite with the frame's choices given, no view asked: the picture screened (its
// colours as displayed) or graded as light by the shoulder or a film curve, each with the
// ghosts or without.
float4 psFinalScreen(PostPixel p) : SV_Target
{
    return composite(p, false, false, false);
}

float4 psFinalScreenGhosts(PostPixel p) : SV_Target
{
    return composite(p, false, false, true);
}

float4 psFinalLight(PostPixel p) : SV_Target
{
    return composite(p, true, false, false);
}

float4 psFinalLightGhosts(PostPixel p) : SV_Target
{
    return composite(p, true, false, true);
}

float4 psFinalFilm(PostPixel p) : SV_Target
{
    return composite(p, true, true, false);
}

float4 psFinalFilmGhosts(PostPixel p) : SV_Target
{
    return composite(p, true, true, true);
}
