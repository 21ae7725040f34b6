bool atmoCurveIs(float c)
{
    return abs(atmoCamera.x - c) < 0.5;
}

bool atmoFilmOn()
{
    return !atmoCurveIs(kCurveShoulder);
}

// The film curves and their inverses follow the atmosphere's grading; until they do, the
// film is the shoulder curve.
float3 atmoFilm(float3 light)
{
    return atmoShoulder(light);
}

float3 atmoFilmInverse(float3 display)
{
    return atmoShoulderInverse(display);
}
