// A ray toward a point of the sun's disc (half-angle tangent tanHalf) at an angle and a
// share of its radius.
float3 rtSunRay(float3 L, float tanHalf, float angle, float radius)
{
    float3 up = abs(L.y) < 0.99 ? float3(0, 1, 0) : float3(1, 0, 0);
    float3 t = normalize(cross(up, L));
    float3 b = cross(L, t);
    return normalize(L + (t * cos(angle) + b * sin(angle)) * radius * tanHalf);
}

#ifdef QV_D3D12_DXIL
#if defined(__SHADER_TARGET_MINOR) && (__SHADER_TARGET_MAJOR > 6 || __SHADER_TARGET_MINOR >= 9)
#define RT_FOREST_QUERY_FLAGS | RAY_FLAG_FORCE_OPACITY_MICROMAP_2_STATE
#else
#define RT_FOREST_QUERY_FLAGS
#endif

bool rtBlockedIn(RaytracingAccelerationStructure as, RayDesc ray, uint mask)
{
#ifdef RT_ALPHA_TEST
    RayQuery<RAY_FLAG_ACCEPT_FIRST_HIT_AND_END_SEARCH> q;
    q.TraceRayInline(as, RAY_FLAG_NONE, mask, ray);
    while (q.Proceed()) {
        if (q.CandidateType() == CANDIDATE_NON_OPAQUE_TRIANGLE && rtAlphaPasses(q))
            q.CommitNonOpaqueTriangleHit();
    }
#else
    RayQuery<RAY_FLAG_ACCEPT_FIRST_HIT_AND_END_SEARCH | RAY_FLAG_FORCE_OPAQUE> q;
    q.TraceRayInline(as, RAY_FLAG_NONE, mask, ray);
    q.Proceed();
#endif
    return q.CommittedStatus() != COMMITTED_NOTHING;
}

bool rtBlocked(RaytracingAccelerationStructure as, RaytracingAccelerationStructure as2, bool both, RayDesc ray, uint mask)
{
    if (rtBlockedIn(as, ray, mask))
        return true;
    if (!both)
        return false;
    RayQuery<RAY_FLAG_ACCEPT_FIRST_HIT_AND_END_SEARCH | RAY_FLAG_FORCE_OPAQUE RT_FOREST_QUERY_FLAGS> q;
    q.TraceRayInline(as2, RAY_FLAG_NONE, 0xFF, ray);
    q.Proceed();
    return q.CommittedStatus() != COMMITTED_NOTHING;
}

float rtSunVisibility(RaytracingAccelerationStructure as, RaytracingAccelerationStructure as2, bool both, float3 o,
                      float3 L, float tanHalf, int n, uint mask)
{
    float open = 0.0;
    int cast = 0;
    for (int k = n - 1; k >= 0; --k) {
        RayDesc ray;
        ray.Origin = o;
        ray.Direction = rtSunRay(L, tanHalf, k * 2.39996323, sqrt((k + 0.5) / n));
        ray.TMin = 0.0;
        ray.TMax = 1e30;
        open += rtBlocked(as, as2, both, ray, mask) ? 0.0 : 1.0;
        ++cast;
        if (cast == 4 && n > 4 && (open == 0.0 || open == 4.0))
            return open / 4.0;
    }
    return open / n;
}

float rtSunVisibilityRandom(RaytracingAccelerationStructure as, RaytracingAccelerationStructure as2, bool both,
                            float3 o, float3 L, float tanHalf, int n, uint mask, float2 u)
{
    float open = 0.0;
    for (int k = n - 1; k >= 0; --k) {
        RayDesc ray;
        ray.Origin = o;
        ray.Direction = rtSunRay(L, tanHalf, k * 2.39996323 + u.x * 6.28318531, sqrt(frac((k + 0.5) / n + u.y)));
        ray.TMin = 0.0;
        ray.TMax = 1e30;
        open += rtBlocked(as, as2, both, ray, mask) ? 0.0 : 1.0;
    }
    return open / n;
}
#endif
