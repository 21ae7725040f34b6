// The one ray query of the lighting programs: the nearest triangle along a ray. A device
// with inline ray queries (DXIL built with QV_RT_HARDWARE) answers it from the frame's top
// level; every other device walks the bounding-volume tree the host packs of the same
// triangles (src/render/d3d12/rays/soft_ray_tree.h), bound as a list of float4 rows in the
// top level's slot: "traced in software".

struct RtHit {
    bool hit;
    float distance;
    float3 normal; // the geometric normal, turned toward the ray's start
    uint tag;      // what the triangle's mesh was tagged with
    uint primitive;
    float3 albedo;
    float rough;
};

#if defined(QV_D3D12_DXIL) && defined(QV_RT_HARDWARE)
RtHit rtTrace(float3 origin, float3 direction, float reach)
{
    RayDesc ray;
    ray.Origin = origin;
    ray.Direction = direction;
    ray.TMin = 0.0;
    ray.TMax = reach;
    RayQuery<RAY_FLAG_FORCE_OPAQUE> q;
    q.TraceRayInline(tRtScene, RAY_FLAG_NONE, 0xFF, ray);
    q.Proceed();
    RtHit h;
    h.hit = q.CommittedStatus() == COMMITTED_TRIANGLE_HIT;
    h.distance = h.hit ? q.CommittedRayT() : reach;
    h.normal = -direction; // the geometry table gives the surface's own
    h.tag = h.hit ? q.CommittedInstanceID() : 0u;
    h.primitive = h.hit ? q.CommittedPrimitiveIndex() : 0u;
    h.albedo = float3(1.0, 1.0, 1.0);
    h.rough = 1.0;
    return h;
}
#else
StructuredBuffer<float4> tRtTree : register(t127);

bool rtSlab(float3 low, float3 high, float3 origin, float3 inverse, float reach)
{
    float3 t0 = (low - origin) * inverse;
    float3 t1 = (high - origin) * inverse;
    float3 a = min(t0, t1);
    float3 b = max(t0, t1);
    return max(max(a.x, a.y), max(a.z, 0.0)) <= min(min(b.x, b.y), min(b.z, reach));
}

RtHit rtTrace(float3 origin, float3 direction, float reach)
{
    RtHit h;
    h.hit = false;
    h.distance = reach;
    h.normal = float3(0.0, 1.0, 0.0);
    h.tag = 0u;
    h.primitive = 0u;
    h.albedo = float3(1.0, 1.0, 1.0);
    h.rough = 1.0;
    uint4 head = asuint(tRtTree[0]);
    uint nodes = head.x;
    uint firstRow = head.y;
    float3 inverse = 1.0 / float3(direction.x != 0.0 ? direction.x : 1e-30, direction.y != 0.0 ? direction.y : 1e-30,
                                  direction.z != 0.0 ? direction.z : 1e-30);
    uint stack[32];
    uint depth = 1u;
    stack[0] = 0u;
    [loop] while (depth > 0u) {
        uint n = stack[--depth];
        if (n >= nodes)
            continue;
        float4 low = tRtTree[1u + n * 2u];
        float4 high = tRtTree[2u + n * 2u];
        if (!rtSlab(low.xyz, high.xyz, origin, inverse, h.distance))
            continue;
        uint first = asuint(low.w);
        uint count = asuint(high.w);
        if (count == 0u) {
            if (depth + 2u <= 32u) {
                stack[depth++] = first + 1u;
                stack[depth++] = first;
            }
            continue;
        }
        [loop] for (uint i = first; i < first + count; ++i) {
            uint r = firstRow + i * 3u;
            float4 a = tRtTree[r];
            float4 b = tRtTree[r + 1u];
            float3 e1 = b.xyz - a.xyz;
            float4 c = tRtTree[r + 2u];
            float3 e2 = c.xyz - a.xyz;
            float3 p = cross(direction, e2);
            float det = dot(e1, p);
            if (abs(det) < 1e-20)
                continue;
            float inv = 1.0 / det;
            float3 s = origin - a.xyz;
            float u = dot(s, p) * inv;
            float3 q = cross(s, e1);
            float v = dot(direction, q) * inv;
            float t = dot(e2, q) * inv;
            if (u < 0.0 || v < 0.0 || u + v > 1.0 || !(t > 0.0) || t >= h.distance)
                continue;
            float3 g = normalize(cross(e1, e2));
            h.hit = true;
            h.distance = t;
            h.normal = dot(g, direction) > 0.0 ? -g : g;
            h.tag = asuint(a.w);
            h.primitive = asuint(b.w);
            uint look = asuint(c.w);
            h.albedo = float3(look & 255u, (look >> 8) & 255u, (look >> 16) & 255u) / 255.0;
            h.rough = float(look >> 24) / 255.0;
        }
    }
    return h;
}
#endif

// Whether nothing lies within reach along the ray.
bool rtOpen(float3 origin, float3 direction, float reach)
{
    return !rtTrace(origin, direction, reach).hit;
}
