// The share of the console draws' reversed depth law (0.0625 / z) that the world's ground
// surface is laid at, at a point `below` units under the camera. The title draws its road and
// what else it lays on its ground after the ground, over the same surface, and works in whole
// units: its view's translation is cut to them, and so is the depth it draws at, so that what
// it lays on the ground lies up to two units off where the ground's camera puts it, and at the
// ground's own depth the test went by rounding (at four samples a pixel the ground won it
// over the whole road). The surface is laid as deep as it would lie two units lower, seen
// along the same ray over level ground: below over below plus two, a point nearer the
// camera's height than that counting as two units under it. A point read back from the
// ground's depth lies those two units under the surface.
float groundDepthShare(float below)
{
    const float clearance = 2.0;
    float b = max(below, clearance);
    return b / (b + clearance);
}
