// The path's lamps: the grid sampler that chooses one lamp (or glowing emitter) of a
// point's cell of the lights' grid by resampling its candidates' irradiance estimates, a
// point on it and whether it is open from a ray start, one lamp's light through a path
// material, and the direct light at a hit (the sun and one lamp). They read the grid's
// rows as the model programs' shading does (tLightRows, tLightCells, tLightIndex,
// mfLightGrid0 and mfLightGrid1).

struct LampPick {
    bool chosen;
    uint first; // the chosen light's first row
    float e;
    float target;
    float wsum;
    float3 E;  // its colour × e
    float3 Lp; // toward its centre
    float2 uv; // its point's numbers
};

float ptGridMetres()
{
    return mfDepth.z > 0.0 ? mfDepth.z : 1.0;
}

// The cell row of a point: its lamps' first entry and count, its emitters' first and count.
bool lightCellAt(float3 x, out float4 range)
{
    range = float4(0.0, 0.0, 0.0, 0.0);
    if (mfLightGrid1.w < 0.5 || mfLightGrid0.z <= 0.0)
        return false;
    int2 cell = int2(floor((x.xz - mfLightGrid0.xy) / mfLightGrid0.z));
    if (cell.x < 0 || cell.y < 0 || cell.x >= int(mfLightGrid0.w) || cell.y >= int(mfLightGrid1.x))
        return false;
    range = tLightCells[uint(cell.y) * uint(mfLightGrid0.w) + uint(cell.x)];
    return true;
}

float2 emitCellAt(float3 x)
{
    float4 range;
    return lightCellAt(x, range) ? range.zw : float2(0.0, 0.0);
}

float2 lampWalkUv(uint h)
{
    uint h2 = lowbias32(h ^ 0x68E31DA4u);
    uint h3 = lowbias32(h2 ^ 0x9E3779B9u);
    return float2(h2 >> 8, h3 >> 8) / 16777216.0;
}

// The grid sampler's irradiance estimate of a light of these rows (its facing and radius,
// its reach window's factor, its kind) at x, normal n, lv from x to the light.
float lampRowE(float4 face, float reachFactor, float kind, float3 lv, float3 n)
{
    float3 facing = face.w > 0.0 ? face.xyz : float3(0.0, 0.0, 0.0);
    float e = lampFarE(lv, n, ptGridMetres(), reachFactor, facing, face.w);
    return kind > 0.0 ? e : 0.0;
}

// The same of the light at row `first`.
float lampDrawE(uint first, float3 lv, float3 n)
{
    return lampRowE(tLightRows[first + 1u], tLightRows[first + 3u].w, tLightRows[first + 5u].w, lv, n);
}

uint lampEntry(float entry)
{
    uint k = uint(entry);
    return uint(tLightIndex[k >> 2u][k & 3u]) * kLightRows;
}

LampPick lampWalk(float3 x, float3 n, uint h, uint candidates, bool emitters)
{
    LampPick pick;
    pick.chosen = false;
    pick.first = 0u;
    pick.e = 0.0;
    pick.target = 0.0;
    pick.wsum = 0.0;
    pick.E = 0.0;
    pick.Lp = n;
    pick.uv = lampWalkUv(h);
    float4 range;
    if (!lightCellAt(x, range))
        return pick;
    uint lamps = uint(range.y);
    uint glows = emitters ? uint(range.w) : 0u;
    uint m = min(lamps, candidates);
    uint ec = min(glows, candidates > 8u ? kPtFirstEmitCandidates : kPtEmitCandidates);
    uint draw = h;
    [loop] for (uint k = 0u; k < m + ec; ++k) {
        draw = draw * 747796405u + 2891336453u;
        float rnd = float(draw >> 8) / 16777216.0;
        float2 s = k < m ? lampStratum(k, rnd, candidates, lamps) : emitterStratum(k - m, rnd, candidates, glows);
        uint first = lampEntry((k < m ? range.x : range.z) + s.x);
        draw = draw * 747796405u + 2891336453u;
        float rnd2 = float(draw >> 8) / 16777216.0;
        float4 place = tLightRows[first];
        float4 face = tLightRows[first + 1u];
        float3 lv = place.xyz - x;
        float dd = dot(lv, lv);
        float f = dot(face.xyz, lv);
        if (dd >= place.w * place.w || (face.w > 0.0 && f >= 0.0))
            continue;
        if (k >= m && dot(face.xyz, n) > kLampFaceCos && -f * ptGridMetres() < kLampFaceM)
            continue;
        float e = lampDrawE(first, lv, n);
        float t = e * tLightRows[first + 4u].x;
        if (!(t > 0.0))
            continue;
        float w = t * s.y;
        pick.wsum += w;
        if (rnd2 * pick.wsum < w) {
            pick.chosen = true;
            pick.first = first;
            pick.e = e;
            pick.target = t;
        }
    }
    return pick;
}

// The walk's lamp with its irradiance and its direction.
LampPick lampDraw(float3 x, float3 n, uint h, uint candidates, bool emitters)
{
    LampPick pick = lampWalk(x, n, h, candidates, emitters);
    if (pick.chosen) {
        pick.E = tLightRows[pick.first + 5u].rgb * pick.e;
        pick.Lp = normalize(tLightRows[pick.first].xyz - x);
    }
    return pick;
}

float3 lampPointOf(LampPick pick)
{
    float4 face = tLightRows[pick.first + 1u];
    float4 along = tLightRows[pick.first + 6u];
    return lampPoint(tLightRows[pick.first].xyz, face.xyz, along.xyz / ptGridMetres(), along.w / ptGridMetres(),
                     face.w / ptGridMetres(), pick.uv);
}

// Whether nothing lies between a ray start and a point of a lamp, short of it by
// kLightShadowGap.
bool lampRayOpen(float3 start, float3 target)
{
    float3 d = target - start;
    float len = length(d);
    if (!(len > 0.0))
        return true;
    return rtOpen(start, d / len, max(0.0, len - kLightShadowGap / ptGridMetres()));
}

// The bump term of a lamp along L for a shading normal bent off its geometric one.
float lampBumpKeep(PathMat m, float3 L)
{
    float a = max(dot(m.ng, L) * dot(m.n, m.ng), 0.0);
    float b = abs(dot(m.n, L) - a);
    return b <= a ? 1.0 : 2.0 * a / (a + b);
}

// A lamp's rectangle, in world units, when it is one that a ray can meet: facing, of some
// size and not of a measured beam.
bool lampRectangle(uint first, out float3 U, out float3 V, out float area)
{
    float4 face = tLightRows[first + 1u];
    float4 along = tLightRows[first + 6u];
    float metres = ptGridMetres();
    U = along.xyz / metres;
    V = 0.0;
    area = 4.0 * length(along.xyz) * along.w;
    if (!(face.w > 0.0) || !(area > 0.0) || tLightRows[first + 5u].w >= 15.5)
        return false;
    V = normalize(cross(face.xyz, U / length(U))) * (along.w / metres);
    return true;
}

// The reach window of a lamp at the distance from p to its centre.
float lampReachWindow(uint first, float3 p)
{
    float4 place = tLightRows[first];
    float r = length(place.xyz - p) / max(place.w, 1e-30);
    return saturate(1.0 - r * r * r * r);
}

// One lamp's diffuse and specular light at a path material, its irradiance E from Lp,
// weighed by W. With MIS a rectangle's specular comes from its sampled point `at` and is
// weighed against a bounce meeting it (share: the sampler's probability of the lamp).
void ptLampLobes(PathMat m, uint first, float3 E, float3 Lp, float3 at, float share, float W, bool mis,
                 out float3 diffuse, out float3 specular)
{
    diffuse = 0.0;
    specular = 0.0;
    if (all(E == 0.0))
        return;
    E *= lampBumpKeep(m, Lp);
    float3 h = normalize(Lp + m.v);
    float3 Fp = ptFresnel(m, saturate(dot(m.v, h)));
    diffuse = (1.0 - m.specW * Fp) * m.cdiff * E * m.keep * (1.0 - m.Fc) * W / kPtPi;
    float3 U, V;
    float area;
    if (mis && lampRectangle(first, U, V, area)) {
        float metres = ptGridMetres();
        float3 toward = at - m.p;
        float dm = length(toward) * metres;
        float3 l = toward / max(length(toward), 1e-30);
        float cosL = -dot(tLightRows[first + 1u].xyz, l);
        if (cosL <= 0.0 || dm <= 0.0)
            return;
        float win = lampReachWindow(first, m.p);
        float3 df, fs;
        ptBrdf(m, l, 0.0, df, fs);
        float pL = share * dm * dm / (cosL * area);
        float pB = ptSpecPdf(m, l);
        specular = fs * lampBumpKeep(m, l) * tLightRows[first + 5u].rgb * win * win * cosL / (dm * dm) * W * pL * pL /
                   max(pL * pL + pB * pB, 1e-30);
        return;
    }
    specular = Fp * E * dGgx(saturate(dot(m.n, h)), m.a * m.a) * vSmithGgx(saturate(dot(m.n, Lp)), m.NdotV, m.a * m.a) *
               m.specW * (1.0 - m.Fc) * W;
}

// The light of the nearest lamp rectangle of the start's cell that a bounce along d
// crosses, weighed against the lamp sampler that could have chosen it (total: the
// sampler's weight sum there, pB: the bounce's specular pdf); t its distance (world
// units), beyond every hit when none is crossed.
float3 ptLampMetPre(PathMat m, float3 o, float3 d, float total, float pB, out float t)
{
    t = 3e38;
    float4 range;
    if (!lightCellAt(o, range))
        return 0.0;
    uint met = 0u;
    bool found = false;
    [loop] for (uint k = 0u; k < uint(range.y); ++k) {
        uint first = lampEntry(range.x + float(k));
        float3 facing = tLightRows[first + 1u].xyz;
        float3 U, V;
        float area;
        float across = dot(facing, d);
        if (across >= 0.0 || !lampRectangle(first, U, V, area))
            continue;
        float3 centre = tLightRows[first].xyz;
        float s = dot(centre - o, facing) / across;
        float3 q = o + d * s - centre;
        if (s > 0.0 && s < t && abs(dot(q, U)) <= dot(U, U) && abs(dot(q, V)) <= dot(V, V)) {
            t = s;
            met = first;
            found = true;
        }
    }
    if (!found)
        return 0.0;
    float3 E = tLightRows[met + 5u].rgb * lampDrawE(met, tLightRows[met].xyz - o, m.n);
    if (all(E == 0.0))
        return 0.0;
    float3 U, V;
    float area;
    lampRectangle(met, U, V, area);
    float dm = t * ptGridMetres();
    float cosL = -dot(tLightRows[met + 1u].xyz, d);
    float pL = total > 0.0 ? ptLum(E) / total * dm * dm / max(cosL * area, 1e-12) : 0.0;
    float win = lampReachWindow(met, o);
    return tLightRows[met + 5u].rgb * win * win / area * pB * pB / max(pB * pB + pL * pL, 1e-30) * lampBumpKeep(m, d);
}

// The surface's directional albedo toward mu = n · l.
float3 ptAlbedoFrom(PathMat m, float mu)
{
    float2 s = ptDfg(mu, m.rough);
    float3 es = m.specW * (m.f0 * s.x + m.f90 * s.y);
    float3 comp = 1.0 + m.f0 * (1.0 / max(s.x + s.y, 0.001) - 1.0);
    return (m.cdiff * saturate(1.0 - es) * m.keep + es * comp) * (1.0 - m.Fc);
}

// The cache's "mean" fill: a cosine direction weighed by the surface's albedo there.
PathStep ptSampleMean(PathMat m, float2 u)
{
    PathStep s;
    float3 t, b;
    ptFrame(m.n, t, b);
    float r = sqrt(u.x);
    float phi = 2.0 * kPtPi * u.y;
    s.dir = t * r * cos(phi) + b * r * sin(phi) + m.n * sqrt(1.0 - u.x);
    float mu = dot(m.n, s.dir);
    s.valid = mu > 0.0 && dot(m.ng, s.dir) > 0.0;
    s.weight = s.valid ? ptAlbedoFrom(m, mu) : 0.0;
    s.lobe = 0u;
    s.probability = 1.0;
    s.pdf = mu / kPtPi;
    return s;
}

// The direct light at a hit p (normal n) met along d: the sun by one disc ray, one lamp of
// its cell by the grid sampler with its ray; with mean, through the directional albedo.
// The result holds the emission and the diffuse light, specular the rest.
float3 ptDirectAt(PathMat m, float3 d, bool lamps, uint seed, uint candidates, float2 sunNumbers, bool mean,
                  bool emitters, bool noSun, bool mis, out float wsum, out float3 specular)
{
    specular = 0.0;
    float metres = ptGridMetres();
    float3 start = ptRayStart(m.p, -d, m.n, metres);
    float3 direct = m.emissive;
    wsum = 0.0;
    float mu = dot(m.n, mfSun.xyz);
    if (!noSun && mu > 0.0) {
        float3 L = rtSunRay(mfSun.xyz, mfSun.w, sunNumbers.x * 6.28318531, sqrt(sunNumbers.y));
        if (rtOpen(start, L, 1e30)) {
            if (mean) {
                direct += ptAlbedoFrom(m, mu) * mfSunE.rgb * mu / kPtPi;
            } else {
                float3 df, sp;
                ptBrdf(m, mfSun.xyz, 0.5 * mfSun.w, df, sp);
                direct += df * mfSunE.rgb;
                specular += sp * mfSunE.rgb;
            }
        }
    }
    if (lamps) {
        LampPick pick = lampDraw(m.p, m.n, seed, candidates, emitters);
        wsum = pick.wsum;
        float3 at = lampPointOf(pick);
        if (pick.chosen && lampRayOpen(start, at)) {
            float W = pick.wsum / pick.target;
            if (mean) {
                direct += ptAlbedoFrom(m, saturate(dot(m.n, pick.Lp))) * pick.E * lampBumpKeep(m, pick.Lp) * W / kPtPi;
            } else {
                float3 df, sp;
                ptLampLobes(m, pick.first, pick.E, pick.Lp, at, pick.target / pick.wsum, W, ptMis(m, mis),
                            df, sp);
                direct += df;
                specular += sp;
            }
        }
    }
    return direct;
}
