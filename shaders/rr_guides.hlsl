// What ray reconstruction is told of the surface a pixel shows.
struct RrGuide {
    float3 albedo;
    float3 specular;
    float3 normal;
    float roughness;
    float hit;
};

static RrGuide s_rr;
static bool s_rrTrace = false;
static float4 s_rrSea = float4(0.0, -1.0, 0.0, 0.3);
static float s_rrSeaHit = 65504.0;

void rrSky()
{
    s_rr.albedo = 0.5;
    s_rr.specular = 0.0;
    s_rr.normal = 0.0;
    s_rr.roughness = 0.0;
    s_rr.hit = 65504.0;
}

float2 rrEnvBrdfApprox2(float NdotV, float roughness)
{
    float4 c0 = float4(-1.0, -0.0275, -0.572, 0.022);
    float4 c1 = float4(1.0, 0.0425, 1.04, -0.04);
    float4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
    return float2(-1.04, 1.04) * a004 + r.zw;
}

void rrNote(float3 albedo, float3 specular, float3 normal, float roughness, float hit)
{
    s_rr.albedo = albedo;
    s_rr.specular = specular;
    s_rr.normal = normal;
    s_rr.roughness = roughness;
    s_rr.hit = hit;
}

// A guide-writing twin's outputs: the colour, the layer (the twin marks nothing there: it
// writes it cleared), and the four guides of the surface last noted.
struct RrTargets {
    float4 colour : SV_Target0;
    float4 layer : SV_Target1;
    float4 albedo : SV_Target2;
    float4 specular : SV_Target3;
    float4 normalRoughness : SV_Target4;
    float hit : SV_Target5;
};

RrTargets rrTargets(float4 colour)
{
    RrTargets o;
    o.colour = colour;
    o.layer = float4(0.0, 0.0, 0.0, 0.0);
    o.albedo = float4(saturate(s_rr.albedo), 1.0);
    o.specular = float4(saturate(s_rr.specular), 1.0);
    o.normalRoughness = float4(s_rr.normal, s_rr.roughness);
    o.hit = min(s_rr.hit, 65504.0);
    return o;
}

float3 rrThrough(float3 colour)
{
    return colour;
}

float4 rrSceneOut(float3 colour)
{
    return float4(colour, 1.0);
}

uint rrXxhash32(uint p)
{
    uint h = p + 374761393u;
    h = 668265263u * ((h << 17) | (h >> 15));
    h = 2246822519u * (h ^ (h >> 15));
    h = 3266489917u * (h ^ (h >> 13));
    return h ^ (h >> 16);
}

float2 rrRandom2(uint2 px, uint frame)
{
    uint a = rrXxhash32(px.x + rrXxhash32(px.y + rrXxhash32(frame)));
    uint b = rrXxhash32(a);
    return float2(a >> 8, b >> 8) / 16777216.0;
}

float3 rrGgxVisibleNormal(float3 v, float alpha, float2 u)
{
    float3 vh = normalize(float3(alpha * v.x, alpha * v.y, v.z));
    float len2 = vh.x * vh.x + vh.y * vh.y;
    float3 t1 = len2 > 0.0 ? float3(-vh.y, vh.x, 0.0) / sqrt(len2) : float3(1.0, 0.0, 0.0);
    float3 t2 = cross(vh, t1);
    float r = sqrt(u.x);
    float phi = 6.28318531 * u.y;
    float p1 = r * cos(phi);
    float s = 0.5 * (1.0 + vh.z);
    float p2 = (1.0 - s) * sqrt(1.0 - p1 * p1) + s * r * sin(phi);
    float3 nh = p1 * t1 + p2 * t2 + sqrt(max(0.0, 1.0 - p1 * p1 - p2 * p2)) * vh;
    return normalize(float3(alpha * nh.x, alpha * nh.y, max(0.0, nh.z)));
}
