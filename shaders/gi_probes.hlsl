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
