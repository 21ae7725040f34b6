Texture2D<float> sceneDepth : register(t80);
Texture2DMS<float> sceneDepthLiveMs : register(t81);
Texture2D<float> sceneDepthLiveOne : register(t82);

bool sceneDepthHeld()
{
    return svState.z > 0.5;
}

// A larger depth value is nearer; no depth is infinitely far.
float sceneDepthViewZ(float d)
{
    return d > 0.0 ? svProj.w / d : 3.0e38;
}

float sceneDepthAt(int2 px)
{
    return sceneDepthHeld() ? sceneDepth.Load(int3(px, 0)) : 0.0;
}

float sceneDepthLiveAt(int2 px, int s)
{
    return svState.y > 1.5 ? sceneDepthLiveMs.Load(px, s) : sceneDepthLiveOne.Load(int3(px, 0));
}

float sceneDepthLiveNearest(int2 px)
{
    int n = int(max(1.0, svState.y));
    float d = 0.0;
    for (int s = 0; s < n; ++s)
        d = max(d, sceneDepthLiveAt(px, s));
    return d;
}

bool sceneDepthProjected()
{
    return svProj.x > 0.0;
}

float3 sceneDepthView(float2 px, float d)
{
    float z = sceneDepthViewZ(d);
    return sceneDepthProjected() ? float3((px - svProj.yz) * z / svProj.x, z) : float3(0.0, 0.0, z);
}

float3 sceneDepthWorld(float3 v)
{
    return svCam.xyz + v.x * svR0.xyz + v.y * svR1.xyz + v.z * svR2.xyz;
}

float sceneDepthDistance(float3 v)
{
    return length(v);
}
