// A shown colour as the light a picture drawn in radiance holds for it: the light the
// picture's display mapping turns back into that colour, each channel at its level as
// displayLevel takes it.
float3 displayColourLight(float3 display, float scale)
{
    return atmoLinear(float3(displayToLight(display.r, scale), displayToLight(display.g, scale),
                             displayToLight(display.b, scale)));
}
