// A display colour of the console's picture as the linear light the modern world is lit in.
float3 atmoMaterial(float3 display)
{
    return atmoFilmOn() ? atmoFilmInverse(display) / max(atmoGrade.w, 1e-6) : atmoLinear(display);
}

float4 atmoNodeAt(int i)
{
    return atmoNodes[clamp(i, 0, 7)];
}

// The aerial perspective between the eye and a point: light added in rgb, transmittance
// in a. Neutral (nothing added, all let through) until the aerial table is read.
float4 atmoAirSeen(float3 worldPos)
{
    return float4(0.0, 0.0, 0.0, 1.0);
}
