// The fog band's ramp: p holds start, scale, curve and mode.
float fogRamp(float4 p, float d, float invd)
{
    if (p.z <= 0.0)
        return saturate(p.y + p.x * invd);
    return pow(saturate((d - p.x) * p.y), p.z);
}
