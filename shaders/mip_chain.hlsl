// One level of a texture array's mip chain from the level above, or of three textures of one
// shape at once.

cbuffer MipChain : register(b0) {
    float4 mcLevel; // this level's width and height, 0, the slice
    float4 mcAbove; // the level above's width and height
};

Texture2DArray mcSource : register(t0);
Texture2DArray mcSecond : register(t1);
Texture2DArray mcThird : register(t2);
SamplerState mcLinear : register(s0);

struct MipPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

MipPixel vsMip(uint id : SV_VertexID)
{
    MipPixel o;
    o.uv = float2((id << 1) & 2, id & 2);
    o.pos = float4(o.uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return o;
}

// The position in the level above, in texels from its first texel's centre, that this level's pixel x
// stands for: the proportional (x + 0.5) × above / size rounded down to 1/256 texel, kept
// in whole numbers so that every device lands on the same point, plus 1/1024 texel so that
// an exact halving samples the middle of its two-by-two block and not the rounding edge.
float mipPoint(uint x, uint above, uint size)
{
    uint q = (2u * x + 1u) * above;
    uint t = (q / size) * 128u + ((q % size) * 128u) / size - 128u;
    return float(t >> 8) + (float(t & 255u) + 0.25) / 256.0;
}

// The point of the level above, in its texture coordinates and slice, that this pixel samples.
float3 mipTap(MipPixel p)
{
    uint2 pixel = uint2(p.pos.xy);
    uint2 above = uint2(mcAbove.xy);
    uint2 size = uint2(mcLevel.xy);
    float2 at = float2(mipPoint(pixel.x, above.x, size.x), mipPoint(pixel.y, above.y, size.y));
    return float3((at + 0.5) / float2(above), mcLevel.w);
}

// One linear tap of the level above at this pixel's proportional position: the average of
// the two-by-two block above for an exact halving.
float4 psMip(MipPixel p) : SV_Target
{
    return mcSource.SampleLevel(mcLinear, mipTap(p), 0.0);
}

struct MipThree {
    float4 first : SV_Target0;
    float4 second : SV_Target1;
    float4 third : SV_Target2;
};

// The same tap of three textures of one shape, each into its own level.
MipThree psMipThree(MipPixel p)
{
    float3 at = mipTap(p);
    MipThree o;
    o.first = mcSource.SampleLevel(mcLinear, at, 0.0);
    o.second = mcSecond.SampleLevel(mcLinear, at, 0.0);
    o.third = mcThird.SampleLevel(mcLinear, at, 0.0);
    return o;
}
