// The console's video memory drawn by the modern renderers: its draws as batches, the
// displayed picture's scan-out, the sky backdrop, the tiled world and the exposure meter.

// @FRAME@ - b0 and its helpers (shaders/frame_view)

// @ATMO@

// @DISPLAY@ - where scan-out reads the displayed rectangle (shaders/display_rect)

// @LIGHT@ - the modern world's colours as light (shaders/display_light)

// @TEXEL_FILTER@

cbuffer Batch : register(b1) {
    float4 mode;
    float4 texA;
    float4 texB;
    float4 texC;
    float4 depthA;
    float4 misc;
    float4 fogA;
    float4 fogB;
    float4 texD;
    float4 fbMap;
    float4 texE;
    float4 texF;
    float4 texG;
};

cbuffer Blit : register(b2) {
    float4 disp;
};

cbuffer SkyBackdrop : register(b5) {
    float4 sbR[3];
    float4 sbFwd;
    float4 sbAxis;
    float4 sbLine[4];
    float4 sbColour[6];
    float4 sbBand;
};

cbuffer TileView : register(b9) {
    float4 tileR0, tileR1, tileR2;
    float4 tileProj;
    float4 tileChunk;
    float4 tileAtlas;
    float4 tileReach;
};

Texture2D tex : register(t0);
Texture2D<uint> raw : register(t1);
Texture2D prof : register(t2);
Texture2D prof2 : register(t3);
Texture2D tileColour : register(t7);
Texture2D tileMask : register(t8);
Texture2D fbPic : register(t47);
Texture2D<uint> tileWord : register(t54);
Texture2D tileLive : register(t55);
Texture2D texNext : register(t57);
SamplerState smp : register(s0);
SamplerState smpOut : register(s1);
SamplerState tileSmp : register(s5);

// The console vertex: a flat vertex's console pixel in pos.xy (height 0), or a 3D vertex's
// camera-space position, projected as height * xy / z + offset.
struct BatchVertex {
    float3 pos : POSITION;
    float2 offset : OFFSET;
    float height : HEIGHT;
    float depth : DEPTH;
    float2 uv : TEXCOORD;
    float4 colour : COLOR;
};

// The batch's values its pixel programs read ride from the vertices flat, the same at every
// vertex of a draw: on the software device each read of a constant block is made lane by lane,
// for every pixel, where a flat input is one value a primitive.
struct BatchPixel {
    float4 pos : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    nointerpolation float4 mode : TEXCOORD1;
    nointerpolation float4 texA : TEXCOORD2;
    nointerpolation float4 texB : TEXCOORD3;
    // texC.xy, then the picture's scale or the sky's centre (misc.xy).
    nointerpolation float4 texCMisc : TEXCOORD4;
    nointerpolation float4 fbMap : TEXCOORD5;
    // texD.xyz, then the layer's mark (depthA.w).
    nointerpolation float4 texDLayer : TEXCOORD6;
    // The view's origin (xy) and shift (zw) in video memory.
    nointerpolation float4 view : TEXCOORD7;
    // The view's pixels a texel (xy), its corner shift (viewShift.z) and the sky's focal
    // length (misc.z).
    nointerpolation float4 viewStep : TEXCOORD8;
};

struct BlitPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

// The scan-out's pixel: where it samples the picture and the bounds that is clamped to, both
// from the display rectangle at the corners, so that the pixel program reads no constant
// block (on the software device each read of one is made lane by lane, for every pixel).
struct OutputPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    nointerpolation float4 bounds : TEXCOORD1;
};

BatchPixel vs(BatchVertex v)
{
    BatchPixel o;
    float2 screen = v.pos.xy;
    if (v.height > 0.0)
        screen = v.height * v.pos.xy / max(v.pos.z, 0.001) + v.offset;
    // The modern depth runs reversed, 1 near: the console's screen depth turned about.
    float depth = depthA.y > 0.0 ? saturate((depthA.x * max(v.depth, 1.0) + depthA.y) / max(v.depth, 1.0)) : 0.0;
    // The console covers a pixel when its corner lies inside a primitive: moving the
    // primitive viewShift.z target pixels right and down (a half in the float geometry)
    // puts each target pixel's corner where its centre is sampled. A 3D vertex is not
    // moved: the console drew it at its projection cut down to a whole pixel, which covers
    // what the exact projection covers at the pixels' centres.
    float shift = v.height > 0.0 ? 0.0 : viewShift.z;
    o.pos = float4(vramToNdc(screen + shift / viewPx()), depth, 1.0);
    o.colour = v.colour;
    o.uv = v.uv;
    o.mode = mode;
    o.texA = texA;
    o.texB = texB;
    o.texCMisc = float4(texC.xy, misc.xy);
    o.fbMap = fbMap;
    o.texDLayer = float4(texD.xyz, depthA.w);
    o.view = float4(viewOrigin.xy, viewShift.xy);
    o.viewStep = float4(viewPx(), viewShift.z, misc.z);
    return o;
}

// The target pixel's place in video memory.
float2 batchVram(BatchPixel p)
{
    return pxToVram(p.pos.xy, p.view, p.viewStep.xy);
}

// The console's 4 by 4 dither offsets, in 8-bit steps, plus 4: a nibble each, rows 0 and 1 in
// the first word and rows 2 and 3 in the second, the first column lowest. Shifted out of
// two words rather than indexed from a table, so that no pixel program walks a table.
static const uint2 kDitherNibbles = uint2(0x37265140u, 0x26374051u);

float ditherOffset(uint2 at)
{
    uint word = at.y < 2 ? kDitherNibbles.x : kDitherNibbles.y;
    return float((word >> (((at.y & 1u) * 4u + at.x) * 4u)) & 15u) - 4.0;
}

// The colour as the console writes it: true colour, its 15-bit colour, or that dithered at
// the console pixel the target pixel shows.
float3 consoleColour(BatchPixel p, float3 rgb)
{
    if (p.mode.w < 0.5)
        return rgb;
    float3 c = rgb * 255.0;
    if (p.mode.w > 1.5) {
        uint2 at = uint2(batchVram(p)) & 3;
        c += ditherOffset(at);
    }
    return floor(clamp(c, 0.0, 255.0) / 8.0) * 8.0 / 255.0;
}

// Where the console texel the texture coordinate names lies, through the texture window, in
// the texture made of the draw's texels (at its scale, for a replaced one).
int2 consoleTexelAt(BatchPixel p, float2 uv)
{
    uint2 t = uint2(max(floor(uv), 0.0)) & 255;
    t = (t & ~uint2(p.texB.zw)) | uint2(p.texCMisc.xy);
    float2 local = p.texA.xy + float2(t) - p.texA.zw;
    float scale = max(p.texDLayer.x, 1.0);
    int2 size = int2(max(p.texB.xy * scale, 1.0));
    return clamp(int2(floor(local * scale)), int2(0, 0), size - 1);
}

// The texel a picture's coordinate falls in, as the point sampler clamped to the edge finds it.
int2 pictureTexelAt(float2 uv)
{
    uint w, h;
    tex.GetDimensions(w, h);
    int2 size = int2(max(w, 1u), max(h, 1u));
    return clamp(int2(floor(uv * float2(size))), int2(0, 0), size - 1);
}

// The pixel of an earlier picture a sprite reads in place of its console texels: fbMap
// carries this view's target pixels into the picture's (a scale x of -1 names the one texel
// at the offset); a zero scale says the sprite reads no picture.
float3 feedbackColour(BatchPixel p, float3 console)
{
    if (p.fbMap.x == 0.0)
        return console;
    float2 at = p.fbMap.x < 0.0 ? p.fbMap.zw : p.pos.xy * p.fbMap.xy + p.fbMap.zw;
    uint w, h;
    fbPic.GetDimensions(w, h);
    int2 texel = clamp(int2(floor(at)), int2(0, 0), int2(max(w, 1u), max(h, 1u)) - 1);
    return fbPic.Load(int3(texel, 0)).rgb;
}

// What a console draw leaves: its colour, and its mark in the layer the sun's post chain reads
// (depthA.w: the world's draws a bright layer, the sun's mask the sun, the title's overlay none).
struct ConsolePixel {
    float4 colour : SV_Target0;
    float4 layer : SV_Target1;
};

ConsolePixel consolePixel(BatchPixel p, float4 colour)
{
    ConsolePixel o;
    // Into a picture drawn in linear light the console's display colour goes as the light
    // the picture's display mapping turns back into that colour.
    float scale = p.texDLayer.z;
    if (p.texDLayer.y > 0.5)
        colour.rgb = atmoLinear(float3(displayToLight(colour.r, scale), displayToLight(colour.g, scale),
                                       displayToLight(colour.b, scale)));
    o.colour = colour;
    o.layer = p.texDLayer.wwww;
    return o;
}

ConsolePixel ps(BatchPixel p)
{
    float kind = p.mode.x;
    bool picture = kind > 2.5 && kind < 4.5;
    // Pictures are read at the centre of the unmoved primitive's pixel. The console reads a
    // pixel's texel at the pixel's corner, rounded to the nearest texel edge: the coordinate
    // half a target pixel back from the unmoved primitive's centre (the corner of a console
    // pixel at any scale falls there for its first target pixel), plus a half. One read of
    // the texture serves both: a software device makes every read a program holds.
    float2 slope = ddx(p.uv) + ddy(p.uv);
    float shift = p.viewStep.z;
    int2 at = picture ? pictureTexelAt((p.uv + shift * slope) * p.texCMisc.zw)
                      : consoleTexelAt(p, p.uv - (0.5 - shift) * slope + 0.5);
    float4 t = tex.Load(int3(at, 0));
    // Pictures: an upload's or a copy's texels as they are, alpha carrying the mask bit;
    // the cut form keeps only the texels whose mask bit is set.
    if (picture) {
        if (kind > 3.5 && t.a < 0.75)
            discard;
        return consolePixel(p, t);
    }
    if (kind < 1.5 && p.mode.y > 0.5) {
        // A zero texel is transparent; the opaque pass keeps the texels without the
        // semi-transparency bit, the translucent pass those with it.
        if (t.a < 0.25)
            discard;
        bool semi = t.a > 0.75;
        if (kind < 0.5 ? semi : !semi)
            discard;
        // Which texels show stays the console's; a sprite reading an earlier picture takes
        // their colours from this renderer's own picture of it.
        float3 texel = feedbackColour(p, t.rgb);
        float3 rgb = p.mode.z > 0.5 ? saturate(texel * p.colour.rgb * (255.0 / 128.0)) : texel;
        return consolePixel(p, float4(consoleColour(p, rgb), t.a));
    }
    return consolePixel(p, float4(consoleColour(p, p.colour.rgb), 0.5));
}

// The sun batch: the sun's disc and its glow drawn in place of the title's sun body, about the
// sun's place in video memory (misc.xy). The disc has the core radius (misc.z) and an edge one
// target pixel soft; the glow falls from the disc's edge to nothing at the quad's edge, 1.7
// glow radii (misc.w) out. Each is at its strength (fogA.x, fogA.z), in the sun's colour
// (fogB.rgb), with alpha the share of the sun's light a pixel holds, so that every blend the
// title gave its body leaves the sky round the sun as it was. The disc's pixels are marked in
// the layer as the sun's own, which the sun's bloom and shafts stream from.
ConsolePixel psSun(BatchPixel p)
{
    float d = distance(batchVram(p), misc.xy);
    float core = max(misc.z, 1.0);
    float reach = max(max(misc.w, core * 1.5) * 1.7 - core, 0.001);
    float disc = saturate((core - d) * max(p.viewStep.x, 1.0) + 0.5) * fogA.x;
    float fall = 1.0 - saturate((d - core) / reach);
    float glow = fogA.z * fall * fall * fall;
    float light = saturate(disc + glow * (1.0 - disc));
    if (light < 1.0 / 512.0)
        discard;
    ConsolePixel o = consolePixel(p, float4(consoleColour(p, fogB.rgb * light), light));
    if (disc > 0.5)
        o.layer = 1.0;
    return o;
}

// The atmosphere's sky behind the world, drawn where the title fills its sky: each pixel's
// ray from its place in video memory about the view's centre (misc.xy) over the focal length
// (misc.z), turned into the world by the camera's rows, read from the sky-view table by its
// elevation about the horizon and its azimuth from the sun. Into a picture drawn in radiance
// it goes as that light, into one shown as drawn through the atmosphere's display form.
ConsolePixel psSky(BatchPixel p)
{
    float2 vram = batchVram(p);
    float3 c = float3((vram - p.texCMisc.zw) / max(p.viewStep.w, 1.0), 1.0);
    float3 w = atmoR0.xyz * c.x + atmoR1.xyz * c.y + atmoR2.xyz * c.z;
    float3 up = dot(w, w) > 0.0 ? normalize(float3(w.x, -w.y, w.z)) : float3(0.0, 0.0, 1.0);
    float3 light = atmoModelLive() ? atmoSky.SampleLevel(atmoSmp, atmoSkyUv(up), 0).rgb : 0.0;
    ConsolePixel o;
    o.colour = float4(p.texDLayer.y > 0.5 ? light : atmoDisplay(light), 1.0);
    o.layer = p.texDLayer.wwww;
    return o;
}

float4 psSceneColour(BlitPixel p) : SV_Target
{
    // Will blend the modern world's colour under the console picture; neutral black for now.
    return float4(0.0, 0.0, 0.0, 0.0);
}

// A tile vertex: its place from its chunk's origin, its atlas coordinates as fractions of
// the atlas and the title's colour for it.
struct TileVertex {
    float3 pos : POSITION;
    float2 uv : TEXCOORD;
    float4 colour : COLOR;
};

struct TilePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

// The chunk's vertex from the camera, in the camera's axes, projected as the console
// projects (H * xy / z about the screen's centre in video memory). The position is kept
// linear in the camera's axes (the centre's place times z, plus H * xy in the picture's
// units), so that a triangle reaching behind the eye is cut where z reaches 0 and keeps its
// shape. The depth is the console draws' reversed law, 0.0625 / z held at 0.0625 nearer than
// z = 1, written as 0.0625 min(z, 1) over w = z so that it runs straight across the screen,
// and laid under what the title draws over the ground (groundDepthShare).
TilePixel vsTile(TileVertex v)
{
    float3 d = v.pos + tileChunk.xyz;
    float3 c = float3(dot(tileR0.xyz, d), dot(tileR1.xyz, d), dot(tileR2.xyz, d));
    float2 centre = vramToNdc(tileProj.yz);
    float2 unit = vramToNdc(tileProj.yz + 1.0) - centre;
    TilePixel o;
    o.pos = float4(centre * c.z + unit * tileProj.x * c.xy,
                   0.0625 * groundDepthShare(d.y) * min(c.z, 1.0), c.z);
    o.uv = v.uv;
    o.colour = v.colour;
    return o;
}

// Where the title's texel is its transparent word (the mask's 0x80): the console draws
// nothing there.
bool tileHole(float2 uv)
{
    int2 size = int2(max(tileAtlas.xy, 1.0));
    int2 at = clamp(int2(floor(uv * tileAtlas.xy)), int2(0, 0), size - 1);
    float m = tileMask.Load(int3(at, 0)).r;
    return m > 0.25 && m < 0.75;
}

// The atlas's colour lit by the title's colour as the console's textured draws light it
// (128 leaves a texel as it is).
float4 psTile(TilePixel p) : SV_Target
{
    if (tileHole(p.uv))
        discard;
    float4 t = tileColour.Sample(tileSmp, p.uv);
    return float4(saturate(t.rgb * p.colour.rgb * (255.0 / 128.0)), 1.0);
}

// The mask-bit pass writes no colour: it only keeps the tile's holes out of the stencil.
float4 psTileStencil(TilePixel p) : SV_Target
{
    if (tileHole(p.uv))
        discard;
    return float4(0.0, 0.0, 0.0, 0.0);
}

BlitPixel bvs(uint id : SV_VertexID)
{
    BlitPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

float4 bps(BlitPixel p) : SV_Target
{
    return tex.SampleLevel(smp, p.uv, 0);
}

OutputPixel bvsOut(uint id : SV_VertexID)
{
    OutputPixel o;
    float2 corner = float2((id << 1) & 2, id & 2);
    o.pos = float4(corner * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    float4 corners = displayCorners(disp);
    o.uv = corners.xy + corner * (corners.zw - corners.xy);
    o.bounds = displayBounds(disp, float2(1024.0, 512.0));
    return o;
}

float4 bpsOut(OutputPixel p) : SV_Target
{
    return tex.SampleLevel(smpOut, clamp(p.uv, p.bounds.xy, p.bounds.zw), 0);
}

float4 bpsScene(BlitPixel p) : SV_Target
{
    float3 c = tex.SampleLevel(smpOut, displayUv(disp, p.uv, float2(1024.0, 512.0)), 0).rgb;
    return float4(lightToDisplay(atmoDisplay(c).r), lightToDisplay(atmoDisplay(c).g), lightToDisplay(atmoDisplay(c).b), 1.0);
}

// The exposure meter: each cell averages the log luminance of a 4 by 4 grid of the displayed
// picture and counts the samples with a negative channel.
float4 bpsMeter(BlitPixel p) : SV_Target
{
    float sum = 0.0;
    float negative = 0.0;
    float floorLum = 0.18 / 256.0 / max(atmoGrade.w, 1e-6);
    [unroll] for (int y = 0; y < 4; ++y) {
        [unroll] for (int x = 0; x < 4; ++x) {
            float2 offset = (float2(x, y) - 1.5) / (4.0 * float2(kMeterW, kMeterH));
            float3 c = fbPic.SampleLevel(smp, displayUv(disp, p.uv + offset, float2(1024.0, 512.0)), 0).rgb *
                       atmoGrade.rgb;
            float lum = dot(c, float3(0.2126, 0.7152, 0.0722));
            sum += log2(max(lum, floorLum));
            negative += min(c.r, min(c.g, c.b)) < -0.001 * lum ? 1.0 : 0.0;
        }
    }
    return float4(sum / 16.0, 1.0, negative / 16.0, 1.0);
}

// A 24-bit display: three bytes a pixel, red first, packed across the row's 16-bit words of
// the console's raw memory from the display's first column (disp.x, in words); disp.zw is
// the display's size in pixels.
float4 bps24(BlitPixel p) : SV_Target
{
    float2 pixel = min(floor(p.uv * disp.zw), max(disp.zw - 1.0, 0.0));
    uint row = uint(disp.y + pixel.y) & 511;
    uint first = uint(disp.x) * 2 + uint(pixel.x) * 3;
    float3 c;
    [unroll] for (uint i = 0; i < 3; ++i) {
        uint b = first + i;
        uint w = raw.Load(int3((b >> 1) & 1023, row, 0));
        c[i] = float((b & 1) != 0 ? (w >> 8) & 255 : w & 255);
    }
    return float4(c / 255.0, 1.0);
}
