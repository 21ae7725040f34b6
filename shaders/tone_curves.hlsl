bool atmoCurveIs(float c)
{
    return abs(atmoCamera.x - c) < 0.5;
}

bool atmoFilmOn()
{
    return !atmoCurveIs(kCurveShoulder);
}

static const float3x3 kAgxInset = float3x3(0.842479, 0.0784336, 0.0792237, 0.0423282, 0.878469, 0.0791661, 0.0423757,
                                           0.0784336, 0.879143);
static const float3x3 kAgxOutset = float3x3(1.196879, -0.09802088, -0.09902974, -0.052896854, 1.1519032, -0.098961174,
                                            -0.052971635, -0.09804345, 1.1510737);

float atmoLuminance(float3 c)
{
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

// AgX's contrast curve over the normalised log exposure.
float atmoAgxContrast(float n)
{
    return ((((((15.5 * n - 40.14) * n + 31.96) * n - 6.868) * n + 0.4298) * n + 0.1191) * n) - 0.00232;
}

float atmoAgxContrastInverse(float s)
{
    float low = 0.0;
    float high = 1.0;
    [unroll] for (int i = 0; i < 24; ++i) {
        float mid = 0.5 * (low + high);
        if (s > atmoAgxContrast(mid))
            low = mid;
        else
            high = mid;
    }
    return 0.5 * (low + high);
}

float3 atmoAgx(float3 light, bool punchy)
{
    float3 c = mul(kAgxInset, max(light, 0.0));
    float3 e = clamp(log2(max(c, 1e-10)), -12.47393, 4.026069);
    float3 n = (e + 12.47393) / 16.5;
    float3 s = float3(atmoAgxContrast(n.r), atmoAgxContrast(n.g), atmoAgxContrast(n.b));
    if (punchy) {
        s = pow(max(s, 0.0), 1.35);
        float l = atmoLuminance(s);
        s = l + 1.4 * (s - l);
    }
    return saturate(mul(kAgxOutset, s));
}

float3 atmoAgxInverse(float3 display, bool punchy)
{
    float3 c = mul(kAgxInset, display);
    if (punchy) {
        float l = atmoLuminance(c);
        c = pow(max(l + (c - l) / 1.4, 0.0), 1.0 / 1.35);
    }
    float3 s = clamp(c, -0.00232, 0.9985797);
    float3 n = float3(atmoAgxContrastInverse(s.r), atmoAgxContrastInverse(s.g), atmoAgxContrastInverse(s.b));
    return mul(kAgxOutset, exp2(n * 16.5 - 12.47393));
}

// Khronos PBR Neutral, then the display encoding.
float3 atmoNeutral(float3 light)
{
    float3 c = max(light, 0.0);
    float x = min(c.r, min(c.g, c.b));
    c -= x < 0.08 ? x - 6.25 * x * x : 0.04;
    float peak = max(c.r, max(c.g, c.b));
    if (peak >= 0.76) {
        float newPeak = 1.0 - 0.0576 / (peak + 0.24 - 0.76);
        c *= newPeak / peak;
        float g = 1.0 - 1.0 / (0.15 * (peak - newPeak) + 1.0);
        c = c * (1.0 - g) + newPeak * g;
    }
    return pow(saturate(c), 0.45454544);
}

float3 atmoNeutralInverse(float3 display)
{
    float3 c = pow(saturate(display), 2.2);
    float p = max(c.r, max(c.g, c.b));
    if (p >= 0.76) {
        float peak = 0.0576 / max(1.0 - p, 1e-6) - 0.24 + 0.76;
        float g = 1.0 - 1.0 / (0.15 * (peak - p) + 1.0);
        c = (c - g * p) / max(1.0 - g, 1e-6) * (peak / max(p, 1e-6));
    }
    float m = min(c.r, min(c.g, c.b));
    float x = m < 0.0 ? m : (m < 0.04 ? sqrt(m / 6.25) : m + 0.04);
    return c + (x - m);
}

// A colour with a negative channel pulled toward its luminance until none is.
float3 atmoIntoGamut(float3 c)
{
    float m = min(c.r, min(c.g, c.b));
    if (m >= 0.0)
        return c;
    float l = atmoLuminance(c);
    return l > 0.0 ? max(l + (c - l) * l / (l - m), 0.0) : max(c, 0.0);
}

// The stage's look (its white balance) before the film, when it has one.
float3 atmoLook(float3 light)
{
    if (atmoLook0.w <= 0.5)
        return light;
    return float3(dot(atmoLook0.xyz, light), dot(atmoLook1.xyz, light), dot(atmoLook2.xyz, light));
}

float3 atmoLookInverse(float3 light)
{
    if (atmoLook0.w <= 0.5)
        return light;
    return float3(dot(atmoLookInv0.xyz, light), dot(atmoLookInv1.xyz, light), dot(atmoLookInv2.xyz, light));
}

// The film curve the block selects: AgX, its punchy look or PBR Neutral; the shoulder
// otherwise.
float3 atmoFilm(float3 light)
{
    float3 l = atmoLook(light);
    if (atmoCurveIs(kCurvePbrNeutral))
        return atmoNeutral(l);
    if (atmoCurveIs(kCurveAgX) || atmoCurveIs(kCurveAgXPunchy))
        return atmoAgx(l, atmoCurveIs(kCurveAgXPunchy));
    return atmoShoulder(l);
}

float3 atmoFilmInverse(float3 display)
{
    float3 l;
    if (atmoCurveIs(kCurvePbrNeutral))
        l = atmoNeutralInverse(display);
    else if (atmoCurveIs(kCurveAgX) || atmoCurveIs(kCurveAgXPunchy))
        l = atmoAgxInverse(display, atmoCurveIs(kCurveAgXPunchy));
    else
        l = atmoShoulderInverse(display);
    return atmoLookInverse(atmoIntoGamut(l));
}
