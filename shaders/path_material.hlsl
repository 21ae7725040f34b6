// The path programs' exact arithmetic: random numbers, the G-buffer's octahedral normals
// and shared-exponent emission, the pixels three-of-four tracing leaves out, the lobe
// probabilities of a surface and the grid sampler's strata. The host keeps a copy
// (src/render/d3d12/rays/d3d12_path_numbers.cpp) that its tests hold these against.

static const float kPtLobeMin = 0.05;
static const float kPtMirrorRough = 0.13;
static const float kPtPi = 3.14159265358979;


float2 giNoise(uint2 p, uint frame, uint k)
{
    uint h = lowbias32(p.x * 1973u + p.y * 9277u + frame * 26699u + k * 0x9E3779B9u);
    return float2(float(h >> 8), float(lowbias32(h ^ 0x68E31DA4u) >> 8)) / 16777216.0;
}

float ptLobeDither(uint2 p, uint frame)
{
    static const float kOrder[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    return frac((kOrder[(p.y & 3u) * 4u + (p.x & 3u)] + 0.5) / 16.0 + giNoise(uint2(0, 0), frame, 90u).x);
}

uint ptOctEncode(float3 n, uint bits)
{
    n /= abs(n.x) + abs(n.y) + abs(n.z);
    float2 e = n.xy;
    if (n.z < 0.0)
        e = (1.0 - abs(n.yx)) * float2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    float top = float((1u << bits) - 1u);
    uint2 q = uint2(round(saturate(e * 0.5 + 0.5) * top));
    return q.x | (q.y << bits);
}

float3 ptOctDecode(uint packed, uint bits)
{
    uint mask = (1u << bits) - 1u;
    float2 e = float2(packed & mask, (packed >> bits) & mask) / float(mask) * 2.0 - 1.0;
    float3 n = float3(e, 1.0 - abs(e.x) - abs(e.y));
    float t = saturate(-n.z);
    n.x += n.x >= 0.0 ? -t : t;
    n.y += n.y >= 0.0 ? -t : t;
    return normalize(n);
}

uint ptPackEmission(float3 colour)
{
    float3 c = clamp(colour, 0.0, 65408.0);
    float m = max(c.r, max(c.g, c.b));
    int e = max(-16, int(floor(log2(max(m, 1e-30))))) + 16;
    float step = exp2(float(e - 24));
    if (floor(m / step + 0.5) >= 512.0) {
        step *= 2.0;
        e += 1;
    }
    uint3 q = uint3(min(floor(c / step + 0.5), 511.0));
    return q.r | (q.g << 9) | (q.b << 18) | (uint(e) << 27);
}

float3 ptUnpackEmission(uint packed)
{
    return float3(packed & 511u, (packed >> 9) & 511u, (packed >> 18) & 511u) * exp2(float(int(packed >> 27) - 24));
}

// Thread t of a 128-thread group of three-of-four tracing: its pixel (xy) and whether it is
// traced (z 1) or the block's left-out one (z 0).
uint3 ptSubPixel(uint2 group, uint t, uint frame)
{
    uint block = t < 96u ? t / 3u : t - 96u;
    uint slot = t < 96u ? t % 3u : 3u;
    uint2 b = uint2(8u * group.x + block % 8u, 4u * group.y + block / 8u);
    uint h = lowbias32((b.x * 0x8DA6B343u) ^ (b.y * 0xD8163841u) ^ ((frame >> 2) * 0xCB1AB31Fu) ^ 0x5B0B5u);
    uint order[4] = {0u, 1u, 2u, 3u};
    [unroll] for (uint i = 3u; i >= 1u; --i) {
        uint j = h % (i + 1u);
        h /= i + 1u;
        uint kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
    uint left = order[frame & 3u];
    uint k = slot == 3u ? left : (slot < left ? slot : slot + 1u);
    return uint3(2u * b.x + (k & 1u), 2u * b.y + (k >> 1), slot != 3u ? 1u : 0u);
}

// Lobe probabilities (diffuse, specular, coat) from their weights.
float3 ptLobeShares(float3 w)
{
    float sum = w.x + w.y + w.z;
    if (!(sum > 0.0))
        return float3(0.0, 0.0, 0.0);
    float3 s = w / sum;
    [unroll] for (uint i = 0u; i < 3u; ++i)
        if (s[i] >= 0.000001)
            s[i] = max(s[i], kPtLobeMin);
    return s / (s.x + s.y + s.z);
}

// The first surface's lobes with the mirror-like ones split off.
float3 ptFirstLobes(float3 p, bool mirrorS, bool mirrorC)
{
    float b = (mirrorS ? p.y : 0.0) + (mirrorC ? p.z : 0.0);
    if (b > 0.0) {
        float rs = mirrorS ? 0.0 : p.y;
        float rc = mirrorC ? 0.0 : p.z;
        float sp = rs + rc;
        float rest = p.x + sp;
        float pd = rest > 0.0 ? p.x / rest : 0.0;
        float k = rest > 0.0 ? 1.0 / rest : 0.0;
        if (p.x > 0.0 && sp > 0.0) {
            pd = clamp(pd, 0.25, 0.75);
            k = (1.0 - pd) / sp;
        }
        return float3(pd, mirrorS ? p.y / b : p.y * k, mirrorC ? p.z / b : p.z * k);
    }
    if (p.x > 0.0 && p.y + p.z > 0.0) {
        float pd = clamp(p.x, 0.25, 0.75);
        return float3(pd, p.yz * ((1.0 - pd) / (p.y + p.z)));
    }
    return p;
}

// The grid sampler's lamp candidate k of at most `candidates` over a cell's lamps: its
// entry (x) and weight factor (y).
float2 lampStratum(uint k, float rnd, uint candidates, uint lamps)
{
    uint m = max(1u, min(lamps, candidates));
    float run = float(lamps) / float(m);
    return float2(min(uint(floor((float(k) + rnd) * run)), lamps - 1u), run);
}

float2 emitterStratum(uint e, float rnd, uint candidates, uint emitters)
{
    uint taken = min(emitters, candidates > 8u ? 16u : 2u);
    uint head = taken / 2u;
    if (e < head)
        return float2(e, 1.0);
    float run = taken == head ? 1.0 : float(emitters - head) / float(taken - head);
    return float2(head + min(uint(floor((float(e - head) + rnd) * run)), emitters - head - 1u), run);
}

float ptConeAngle(float pdf)
{
    return pdf > 0.0 ? 2.0 * acos(max(-1.0, 1.0 - 1.0 / (2.0 * kPtPi * pdf))) : 0.0;
}

float ptFireflyStep(float k, float pdf, float probability)
{
    float theta = ptConeAngle(pdf);
    return max(0.00001, k * 32.0 / (32.0 + theta * theta) * sqrt(probability));
}

float ptConeGrowth(float pdf)
{
    return 0.3 * ptConeAngle(pdf);
}

// The materials of a path's vertices, their lobes, and the lamps' points and irradiance.
// They use the shading's GGX, Smith and Schlick terms and its thin film (brdf.hlsl).

// The path flags word's bits (mfDbg.w).
static const uint kPtBounces = 15u;
static const uint kPtCache = 16u;
static const uint kPtMatte = 32u;
static const uint kPtMis = 64u;
static const uint kPtNrdIn = 128u;
static const uint kPtNrdOut = 256u;
static const uint kPtRis = 512u;
static const uint kPtRr = 1024u;
static const uint kPtFirefly = 2048u;
static const uint kPtSub = 4096u;
static const uint kPtNoSun = 8192u;
static const uint kPtNoSky = 16384u;
static const uint kPtRisFew = 32768u;
static const uint kPtCones = 65536u;
static const uint kPtMirrors = 131072u;
static const uint kPtEmit = 262144u;
static const uint kPtHitViewShift = 19u;
static const uint kPtMovers = 4194304u;

static const float kPtMinAlpha = 0.001;
static const float kPtMisAlpha = 0.25;
static const float kPtOffFace = 0.03;
static const float kPtStepNearestM = 2.0;
static const float kLightShadowGap = 0.005;
static const float kLampFaceM = 0.05;
static const float kLampFaceCos = 0.9;
static const uint kGridLightCandidates = 8u;
static const uint kPtFirstLampCandidates = 64u;
static const uint kPtFirstEmitCandidates = 16u;
static const uint kPtEmitCandidates = 2u;

float ptLum(float3 c)
{
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

// The split-sum specular integral's scale and bias at (NdotV, roughness), from the
// shading's fitted curve where no table is bound.
float2 ptDfg(float NdotV, float rough)
{
    float4 r = rough * float4(-1.0, -0.0275, -0.572, 0.022) + float4(1.0, 0.0425, 1.04, -0.04);
    float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
    return float2(-1.04, 1.04) * a004 + r.zw;
}

struct PathMat {
    float3 p, n, ng, v;
    float3 cdiff, f0, f90, fIrid, nc, emissive, comp;
    float rough, a, specW, irid, keep, coat, coatRough, ca, Fc, NdotV, NcV;
    float pd, ps, pc;
    bool mirrorS, mirrorC;
};

// The normal's frame: t, b with n.
void ptFrame(float3 n, out float3 t, out float3 b)
{
    float3 up = abs(n.y) >= 0.99 ? float3(1.0, 0.0, 0.0) : float3(0.0, 1.0, 0.0);
    t = normalize(cross(up, n));
    b = cross(n, t);
}

void ptLobes(inout PathMat m)
{
    float2 s = ptDfg(m.NdotV, m.rough);
    m.comp = 1.0 + m.f0 * (1.0 / max(s.x + s.y, 0.001) - 1.0);
    float3 fr = max(1.0 - m.rough, m.f0) - m.f0;
    float3 kS = lerp(m.f0 + fr * pow(1.0 - m.NdotV, 5.0), m.fIrid, m.irid);
    float3 e = m.specW * (kS * s.x + s.y);
    float3 w;
    w.x = ptLum(m.cdiff * saturate(1.0 - e)) * m.keep * (1.0 - m.Fc);
    w.y = ptLum(e) * (1.0 - m.Fc);
    float2 c = ptDfg(m.NcV, m.coatRough);
    w.z = m.coat > 0.0 ? m.coat * (0.04 * c.x + c.y) : 0.0;
    float3 p = ptLobeShares(w);
    m.pd = p.x;
    m.ps = p.y;
    m.pc = p.z;
    m.mirrorS = false;
    m.mirrorC = false;
}

// The material of a ray's hit: its normal as shading, geometric and coat normal, no coat.
PathMat ptMatOfHit(float3 p, float3 n, float3 d, float3 albedo, float metal, float rough, float3 emission,
                   bool matte)
{
    PathMat m;
    m.p = p;
    m.n = n;
    m.ng = n;
    m.nc = n;
    m.v = -d;
    m.cdiff = matte ? albedo : albedo * (1.0 - metal);
    m.f0 = lerp(float3(0.04, 0.04, 0.04), albedo, metal);
    m.f90 = float3(1.0, 1.0, 1.0);
    m.fIrid = m.f0;
    m.emissive = emission;
    m.comp = float3(1.0, 1.0, 1.0);
    m.rough = rough;
    m.a = max(rough * rough, kPtMinAlpha);
    m.specW = matte ? 0.0 : 1.0;
    m.irid = 0.0;
    m.keep = 1.0;
    m.coat = 0.0;
    m.coatRough = 0.0;
    m.ca = kPtMinAlpha;
    m.Fc = 0.0;
    m.NdotV = max(dot(n, m.v), 0.0001);
    m.NcV = 1.0;
    ptLobes(m);
    return m;
}

float3 ptFresnel(PathMat m, float VdotH)
{
    return lerp(fSchlick(m.f0, m.f90, VdotH), m.fIrid, m.irid);
}

// Diffuse (xyz of d) and specular (s) reflection toward l, with the cosine; sigma widens the
// lobes (the sun's disc).
void ptBrdf(PathMat m, float3 l, float sigma, out float3 diffuse, out float3 specular)
{
    diffuse = 0.0;
    specular = 0.0;
    float NdotL = dot(m.n, l);
    if (NdotL <= 0.0)
        return;
    float3 h = normalize(l + m.v);
    float VdotH = saturate(dot(m.v, h));
    float3 F = ptFresnel(m, VdotH);
    float base = 1.0 - m.Fc;
    float a = saturate(m.a + sigma);
    diffuse = (1.0 - m.specW * F) * m.cdiff * m.keep * base * NdotL / kPtPi;
    specular = F * m.comp * dGgx(saturate(dot(m.n, h)), a * a) * vSmithGgx(NdotL, m.NdotV, a * a) * m.specW * base *
               NdotL;
    float NcL = dot(m.nc, l);
    if (m.coat > 0.0 && NcL > 0.0) {
        float ac = saturate(m.ca + sigma);
        specular += fSchlick1(0.04, 1.0, VdotH) * m.coat * dGgx(saturate(dot(m.nc, h)), ac * ac) *
                    vSmithGgx(NcL, m.NcV, ac * ac) * NcL;
    }
}

struct PathStep {
    float3 dir;
    float3 weight;
    uint lobe; // 0 diffuse, 1 specular, 2 coat
    bool valid;
    float probability;
    float pdf;
};

// A GGX normal of the lobe of alpha a about z seen from v (Heitz's visible normals).
float3 ptVisibleNormal(float3 v, float a, float2 u)
{
    float3 vh = normalize(float3(a * v.x, a * v.y, v.z));
    float lensq = vh.x * vh.x + vh.y * vh.y;
    float3 t1 = lensq > 0.0 ? float3(-vh.y, vh.x, 0.0) / sqrt(lensq) : float3(1.0, 0.0, 0.0);
    float3 t2 = cross(vh, t1);
    float r = sqrt(u.x);
    float phi = 2.0 * kPtPi * u.y;
    float p1 = r * cos(phi);
    float p2 = r * sin(phi);
    float s = 0.5 * (1.0 + vh.z);
    p2 = (1.0 - s) * sqrt(max(0.0, 1.0 - p1 * p1)) + s * p2;
    float3 nh = p1 * t1 + p2 * t2 + sqrt(max(0.0, 1.0 - p1 * p1 - p2 * p2)) * vh;
    return normalize(float3(a * nh.x, a * nh.y, max(0.0, nh.z)));
}

PathStep ptSample(PathMat m, float u0, float2 u)
{
    PathStep s;
    s.dir = m.n;
    s.weight = 0.0;
    s.lobe = 0u;
    s.valid = false;
    s.probability = 0.0;
    s.pdf = 0.0;
    if (m.pd + m.ps + m.pc <= 0.0)
        return s;
    float3 t, b;
    if (u0 < m.pd) {
        ptFrame(m.n, t, b);
        float r = sqrt(u.x);
        float phi = 2.0 * kPtPi * u.y;
        float3 d = t * r * cos(phi) + b * r * sin(phi) + m.n * sqrt(1.0 - u.x);
        if (dot(m.n, d) <= 0.0 || dot(m.ng, d) <= 0.0)
            return s;
        float3 F = ptFresnel(m, saturate(dot(m.v, normalize(d + m.v))));
        s.dir = d;
        s.weight = (1.0 - m.specW * F) * m.cdiff * m.keep * (1.0 - m.Fc) / m.pd;
        s.probability = m.pd;
        s.pdf = m.pd * dot(m.n, d) / kPtPi;
    } else {
        bool coat = u0 >= m.pd + m.ps;
        float3 n = coat ? m.nc : m.n;
        float a = coat ? m.ca : m.a;
        float NdotV = coat ? m.NcV : m.NdotV;
        float a2 = a * a;
        ptFrame(n, t, b);
        float3 vl = float3(dot(m.v, t), dot(m.v, b), dot(m.v, n));
        float3 hl = ptVisibleNormal(vl, a, u);
        float3 h = t * hl.x + b * hl.y + n * hl.z;
        float3 d = reflect(-m.v, h);
        float NdotL = dot(n, d);
        if (NdotL <= 0.0 || dot(m.ng, d) <= 0.0)
            return s;
        float VdotH = saturate(dot(m.v, h));
        float g1 = 2.0 * NdotV / (NdotV + sqrt(a2 + (1.0 - a2) * NdotV * NdotV));
        float g = vSmithGgx(NdotL, NdotV, a2) * 4.0 * NdotL * NdotV / max(g1, 0.000001);
        s.dir = d;
        s.lobe = coat ? 2u : 1u;
        s.probability = coat ? m.pc : m.ps;
        s.weight = coat ? fSchlick1(0.04, 1.0, VdotH) * m.coat * g / m.pc
                        : ptFresnel(m, VdotH) * m.comp * m.specW * (1.0 - m.Fc) * g / m.ps;
        s.pdf = s.probability * g1 * dGgx(saturate(dot(n, h)), a2) / (4.0 * NdotV);
    }
    float wm = max(s.weight.x, max(s.weight.y, s.weight.z));
    s.valid = all(s.weight == s.weight) && all(abs(s.weight) < 1e30) && wm > 0.0;
    return s;
}

// The visible-normal pdf of a GGX lobe (normal n, alpha a, n · v) toward l.
float ptVisiblePdf(float3 n, float3 v, float a, float NdotV, float3 l)
{
    float NdotL = dot(n, l);
    if (NdotL <= 0.0)
        return 0.0;
    float a2 = a * a;
    float nv = max(NdotV, 0.0001);
    float g1 = 2.0 * nv / (nv + sqrt(a2 + (1.0 - a2) * nv * nv));
    return g1 * dGgx(saturate(dot(n, normalize(v + l))), a2) / (4.0 * nv);
}

// The pdf of the specular lobes' sampling toward l.
float ptSpecPdf(PathMat m, float3 l)
{
    float pdf = m.ps > 0.0 ? m.ps * ptVisiblePdf(m.n, m.v, m.a, m.NdotV, l) : 0.0;
    return m.pc > 0.0 ? pdf + m.pc * ptVisiblePdf(m.nc, m.v, m.ca, m.NcV, l) : pdf;
}

// Whether a lamp's light is weighed against a bounce meeting it: only glossy lobes are.
bool ptMis(PathMat m, bool asked)
{
    return asked && ((m.ps > 0.0 && m.a < kPtMisAlpha) || (m.pc > 0.0 && m.ca < kPtMisAlpha));
}

// A point of a lamp for the numbers uv: a rectangle's (half extent U, half height), a
// disc's of its radius about its facing, else its centre. All in world units.
float3 lampPoint(float3 centre, float3 facing, float3 halfU, float halfHeight, float radius, float2 uv)
{
    if (dot(halfU, halfU) > 0.0) {
        float3 V = normalize(cross(facing, halfU / length(halfU))) * halfHeight;
        return centre + (2.0 * uv.x - 1.0) * halfU + (2.0 * uv.y - 1.0) * V;
    }
    if (dot(facing, facing) > 0.0 && radius > 0.0) {
        float3 tx, ty;
        ptFrame(facing, tx, ty);
        return centre + (tx * cos(2.0 * kPtPi * uv.y) + ty * sin(2.0 * kPtPi * uv.y)) * sqrt(uv.x) * radius;
    }
    return centre;
}

// The grid sampler's irradiance estimate of a lamp beyond its near distance, at x with
// normal n: lv from x to the lamp, metres per unit m, the reach window's factor, and for a
// lamp with a facing its radius (metres) and the facing; a lamp without facing has none.
float lampFarE(float3 lv, float3 n, float metres, float reachFactor, float3 facing, float radius)
{
    float dd = dot(lv, lv);
    float NdotL = dot(n, lv);
    if (NdotL <= 0.0 || dd <= 0.0)
        return 0.0;
    float dm2 = dd * metres * metres;
    float win = saturate(1.0 - (dd * reachFactor) * (dd * reachFactor));
    float e = win * win * saturate(NdotL / sqrt(dd));
    if (dot(facing, facing) > 0.0)
        return e / (dm2 + radius * radius) * saturate(-dot(facing, lv) / sqrt(dd));
    return e / max(dm2, 0.25);
}

// Ray starts: a step off a point of this size (view-relative world units, m metres a unit).
float ptStep(float3 p, float metres)
{
    return 0.0001 * max(length(p), kPtStepNearestM / metres);
}

float3 ptRayStart(float3 p, float3 dir, float3 ng, float metres)
{
    float3 q = p + dir * ptStep(p, metres);
    return q + ng * kPtOffFace * ptStep(q, metres);
}
