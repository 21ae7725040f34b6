// The probes' light as second-order spherical harmonics: the rays of a probe on a
// Fibonacci sphere, the nine real basis functions of a direction (y negated, as the
// shaders' frame points down), the cosine lobe's convolution and the irradiance read back
// at a normal.

static const uint kGiRows = 74u;

float3 giProbeDirection(uint r, uint count)
{
    float z = 1.0 - (2.0 * float(r) + 1.0) / float(count);
    float ring = sqrt(max(0.0, 1.0 - z * z));
    float a = float(r) * 2.39996323;
    return float3(ring * cos(a), ring * sin(a), z);
}

float giShBasis(float3 d, uint k)
{
    float x = d.x, y = -d.y, z = d.z;
    return k == 0u   ? 0.282095
           : k == 1u ? 0.488603 * y
           : k == 2u ? 0.488603 * z
           : k == 3u ? 0.488603 * x
           : k == 4u ? 1.092548 * x * y
           : k == 5u ? 1.092548 * y * z
           : k == 6u ? 0.315392 * (3.0 * z * z - 1.0)
           : k == 7u ? 1.092548 * x * z
                     : 0.546274 * (x * x - y * y);
}

// The factor of coefficient k's sum over count rays: the cosine lobe's A_k × 4π ÷ count.
float giShFactor(uint k, uint count)
{
    float a = k == 0u ? 3.14159265 : k < 4u ? 2.0943951 : 0.78539816;
    return a * 4.0 * 3.14159265 / float(count);
}

// The light arriving at a surface at w (view-relative) of normal n from its model's probes
// (tGi, the instance's slice): the eight probes' irradiance at n, each held at 0 or above,
// blended trilinearly over the box; the sky's where the slice holds no box.
float3 giIrradiance(float3 w, float3 n)
{
    float4 low = tGi[kGiRows - 2u];
    if (low.w < 0.5)
        return shIrradiance(n);
    float3 span = max(tGi[kGiRows - 1u].xyz - low.xyz, 0.0001);
    float3 t = saturate((w - low.xyz) / span);
    float3 sum = float3(0.0, 0.0, 0.0);
    [loop] for (uint p = 0u; p < 8u; ++p) {
        float3 e = float3(0.0, 0.0, 0.0);
        [unroll] for (uint k = 0u; k < 9u; ++k)
            e += tGi[p * 9u + k].rgb * giShBasis(n, k);
        float3 f = float3((p & 1u) != 0u ? t.x : 1.0 - t.x, (p & 2u) != 0u ? t.y : 1.0 - t.y,
                          (p & 4u) != 0u ? t.z : 1.0 - t.z);
        sum += max(e, 0.0) * (f.x * f.y * f.z);
    }
    return sum;
}
