// The ground's altitude (units up; the world's y is its negation) at a point of its height
// map in node coordinates, between the four nearest nodes. The map holds codes read as
// 0..1, scaled and offset into units; points beyond it take its nearest edge.
float groundNodeAltitude(Texture2D<float> heights, float2 size, float2 node, float scale, float offset)
{
    float2 top = max(size - 1.0, 0.0);
    node = clamp(node, 0.0, top);
    int2 at = int2(floor(node));
    int2 next = min(at + 1, int2(top));
    float2 f = node - float2(at);
    float h00 = heights.Load(int3(at, 0)), h10 = heights.Load(int3(next.x, at.y, 0));
    float h01 = heights.Load(int3(at.x, next.y, 0)), h11 = heights.Load(int3(next, 0));
    float h = lerp(lerp(h00, h10, f.x), lerp(h01, h11, f.x), f.y);
    return h * scale + offset;
}
