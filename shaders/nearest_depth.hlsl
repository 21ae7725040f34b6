float sceneDepthNearestOf(Texture2DMS<float> t, int2 p, int n)
{
    float d = 0.0;
    for (int s = 0; s < n; ++s)
        d = max(d, t.Load(p, s));
    return d;
}
