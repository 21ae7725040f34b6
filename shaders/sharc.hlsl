// NVIDIA's SHARC radiance cache is not available in this build; these are the names our
// texts call of it.
struct SharcParameters {
    float3 cameraPosition;
    float sceneScale;
};
bool SharcGetCachedRadiance(SharcParameters p, float3 position, float3 normal, out float3 radiance)
{
    radiance = 0.0;
    return false;
}
