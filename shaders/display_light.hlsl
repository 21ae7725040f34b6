// The console's eight-bit level of a display value; a scale above 0.5 first quantises to
// that many steps the way the console's colour arithmetic rounds.
float displayLevel(float d, float scale)
{
    d = saturate(d);
    float a = abs(scale);
    if (a > 0.5) {
        uint s = uint(a);
        uint bias = scale > 0.0 ? s / 2u : s / 2u - 1u;
        uint q = uint(d * a);
        return float((q * 255u + bias) / s) / 255.0;
    }
    return floor(d * 255.0 + 0.5) / 255.0;
}

float displayToLight(float d, float scale)
{
    return pow(displayLevel(d, scale), kDisplayLightGamma);
}

float lightToDisplay(float l)
{
    return pow(saturate(l), 1.0 / kDisplayLightGamma);
}
