// The console's eight-bit level of a display value; a scale above 0.5 first quantises to
// that many steps the way the console's colour arithmetic rounds.
float displayLevel(float d, float scale)
{
    d = saturate(d);
    float a = abs(scale);
    if (a > 0.5) {
        // At least one step, and a bias that never takes the count below 0.
        uint s = max(uint(a), 1u);
        int bias = scale > 0.0 ? int(s >> 1) : int(s >> 1) - 1;
        uint n = uint(max(int(uint(d * a) * 255u) + bias, 0));
        // n / s in whole numbers: the float quotient, put right by a step either way. A
        // software device divides whole numbers one lane at a time, and runs this for every
        // pixel of a program that holds it, taken or not.
        uint k = uint(float(n) / float(s));
        k = k * s > n ? k - 1u : k;
        k = (k + 1u) * s <= n ? k + 1u : k;
        return float(k) / 255.0;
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
