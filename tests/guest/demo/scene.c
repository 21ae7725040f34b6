/* The race's picture: the ring-shaped course (ground quads between its inner and outer
   edges, a wall along each edge) and the car, each corner turned and projected by the GTE
   (RTPT, then RTPS for a quad's fourth corner) for a camera behind and above the car,
   each stretch given in coordinates of its own with the camera moved to its origin,
   pieces too near the camera dropped, the rest sorted by AVSZ4 into the ordering table.
   The car is a box whose faces turned away are dropped by NCLIP, drawn in front of the rest. */
#include "demo.h"

#define GTE_CTC(r, v) __asm__ volatile("ctc2 %0, $" #r "\n" : : "r"(v))
#define GTE_CFC(r, out) __asm__ volatile("cfc2 %0, $" #r "\n nop\n" : "=r"(out))
#define GTE_MTC(r, v) __asm__ volatile("mtc2 %0, $" #r "\n" : : "r"(v))
#define GTE_MFC(r, out) __asm__ volatile("mfc2 %0, $" #r "\n nop\n" : "=r"(out))
#define GTE_RUN(word) __asm__ volatile("nop\n nop\n .word " #word "\n nop\n nop\n" : : : "memory")
#define RTPS GTE_RUN(0x4A180001)
#define RTPT GTE_RUN(0x4A280030)
#define NCLIP GTE_RUN(0x4B400006)
#define AVSZ4 GTE_RUN(0x4B68002E)

#define FIXED_ONE 4096
#define CAMERA_BACK 260
#define CAMERA_HEIGHT 110
#define WALL_HEIGHT 40
#define NEAR 130
/* The camera looks down by 12 degrees. */
#define PITCH_COS 4006
#define PITCH_SIN 852
/* Screen coordinates saturated by the GTE. */
#define FLAG_SATURATED (1u << 14 | 1u << 13)
/* Full lock turns the car's body about 10 degrees on the screen. */
#define STEER_LEAN 8

/* The car: a box 40 wide, 24 high and 70 long, in the GPU's quad order as seen from outside. */
static const short carCorners[8][3] = {
    {-20, -24, -35}, {20, -24, -35}, {-20, 0, -35}, {20, 0, -35},
    {-20, -24, 35},  {20, -24, 35},  {-20, 0, 35},  {20, 0, 35},
};
static const unsigned char carFaces[5][4] = {
    {0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {4, 5, 0, 1},
};
static const unsigned int carShades[5] = {0x2020E0, 0x2020E0, 0x1010A0, 0x1010A0, 0x4040FF};

/* The camera of the frame: its rotation, its translation for the world's origin and its eye. */
static int cameraRotation[3][3];
static int cameraTranslation[3];
static int cameraEye[3];

static unsigned int pair(int low, int high)
{
    return (unsigned int)(low & 0xFFFF) | (unsigned int)high << 16;
}

void sceneStart(void)
{
    unsigned int status;
    __asm__ volatile("mfc0 %0, $12\n nop\n" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n nop\n" : : "r"(status | 0x40000000));
    GTE_CTC(24, 160 << 16);
    GTE_CTC(25, 120 << 16);
    GTE_CTC(26, 256);
    GTE_CTC(29, FIXED_ONE / 3);
    GTE_CTC(30, FIXED_ONE / 4);
    STATE->carModel = (unsigned int)carCorners;
    STATE->cameraRotation = (unsigned int)cameraRotation;
    STATE->cameraEye = (unsigned int)cameraEye;
}

/* A view turned by the cosine and sine about y, then pitched down about x, into the GTE's
   rotation; m receives it. */
static void loadRotation(int c, int s, int m[3][3])
{
    m[0][0] = c;
    m[0][1] = 0;
    m[0][2] = -s;
    m[1][0] = -(PITCH_SIN * s) >> 12;
    m[1][1] = PITCH_COS;
    m[1][2] = -(PITCH_SIN * c) >> 12;
    m[2][0] = (PITCH_COS * s) >> 12;
    m[2][1] = PITCH_SIN;
    m[2][2] = (PITCH_COS * c) >> 12;
    GTE_CTC(0, pair(m[0][0], m[0][1]));
    GTE_CTC(1, pair(m[0][2], m[1][0]));
    GTE_CTC(2, pair(m[1][1], m[1][2]));
    GTE_CTC(3, pair(m[2][0], m[2][1]));
    GTE_CTC(4, m[2][2]);
}

/* The camera: turned to the car's heading, behind and above the car. */
static void loadCamera(const struct Car* car)
{
    const int c = car->cosine, s = car->sine;
    const int eye[3] = {(car->x >> 4) - (s * CAMERA_BACK >> 12), -CAMERA_HEIGHT,
                        (car->z >> 4) - (c * CAMERA_BACK >> 12)};
    int(*m)[3] = cameraRotation;
    int i;
    loadRotation(c, s, m);
    for (i = 0; i < 3; ++i) {
        cameraEye[i] = eye[i];
        cameraTranslation[i] = -((m[i][0] * eye[0] + m[i][1] * eye[1] + m[i][2] * eye[2]) >> 12);
    }
}

/* The camera moved to a stretch's own origin on the ground, so that the stretch's corners
   are given from there, as a course of any size would need. */
static void loadStretchOrigin(int x, int z)
{
    int(*m)[3] = cameraRotation;
    GTE_CTC(5, cameraTranslation[0] + ((m[0][0] * x + m[0][2] * z) >> 12));
    GTE_CTC(6, cameraTranslation[1] + ((m[1][0] * x + m[1][2] * z) >> 12));
    GTE_CTC(7, cameraTranslation[2] + ((m[2][0] * x + m[2][2] * z) >> 12));
}

/* The car seen from the camera, which turns with it: turned only by the steering, so that
   it answers the pad even at rest. */
static void loadCarView(const struct Car* car)
{
    const int s = -car->steer * STEER_LEAN, c = FIXED_ONE - (s * s >> 13);
    int m[3][3];
    loadRotation(c, s, m);
    GTE_CTC(5, 0);
    GTE_CTC(6, (PITCH_COS * CAMERA_HEIGHT - PITCH_SIN * CAMERA_BACK) >> 12);
    GTE_CTC(7, (PITCH_SIN * CAMERA_HEIGHT + PITCH_COS * CAMERA_BACK) >> 12);
}

static void loadCorner(int slot, const short* v)
{
    const unsigned int xy = pair(v[0], v[1]);
    const unsigned int z = (unsigned int)(v[2] & 0xFFFF);
    switch (slot) {
    case 0:
        GTE_MTC(0, xy);
        GTE_MTC(1, z);
        break;
    case 1:
        GTE_MTC(2, xy);
        GTE_MTC(3, z);
        break;
    default:
        GTE_MTC(4, xy);
        GTE_MTC(5, z);
        break;
    }
}

/* Projects a quad's corners into xy; gives its ordering table depth, or 0 when it is too
   near the camera or off the GTE's screen range. cull drops it when turned away. */
static unsigned int project(short corners[4][3], unsigned int* xy, int cull)
{
    unsigned int depth, flags, more;
    int area, z0, z1, z2, z3;
    loadCorner(0, corners[0]);
    loadCorner(1, corners[1]);
    loadCorner(2, corners[2]);
    RTPT;
    if (cull) {
        NCLIP;
        GTE_MFC(24, area);
        if (area <= 0)
            return 0;
    }
    GTE_CFC(31, flags);
    GTE_MFC(12, xy[0]);
    GTE_MFC(13, xy[1]);
    GTE_MFC(14, xy[2]);
    loadCorner(0, corners[3]);
    RTPS;
    GTE_CFC(31, more);
    flags |= more;
    GTE_MFC(14, xy[3]);
    GTE_MFC(16, z0);
    GTE_MFC(17, z1);
    GTE_MFC(18, z2);
    GTE_MFC(19, z3);
    if ((flags & FLAG_SATURATED) || z0 < NEAR || z1 < NEAR || z2 < NEAR || z3 < NEAR)
        return 0;
    AVSZ4;
    GTE_MFC(7, depth);
    depth >>= 3;
    if (depth < 1)
        depth = 1;
    if (depth > ORDERING_LENGTH - 2)
        depth = ORDERING_LENGTH - 2;
    return depth;
}

static void paint(unsigned int* ordering, unsigned int depth, const unsigned int* xy, unsigned int colour)
{
    unsigned int* p = gpuPacket(5);
    p[1] = 0x28000000 | colour;
    p[2] = xy[0];
    p[3] = xy[1];
    p[4] = xy[2];
    p[5] = xy[3];
    gpuInsert(ordering, depth, p, 5);
}

/* A wall's quad with the walls' texture once along it, its texels times colour / 128. */
static void paintWall(unsigned int* ordering, unsigned int depth, const unsigned int* xy, unsigned int colour)
{
    const unsigned int far = WALL_TEXELS - 1;
    unsigned int* p = gpuPacket(9);
    p[1] = 0x2C000000 | colour;
    p[2] = xy[0];
    p[3] = 0;
    p[4] = xy[1];
    p[5] = (unsigned int)WALL_PAGE << 16 | far;
    p[6] = xy[2];
    p[7] = far << 8;
    p[8] = xy[3];
    p[9] = far << 8 | far;
    gpuInsert(ordering, depth, p, 9);
}

/* The stretch being drawn's origin: its first point on the inner edge. */
static int originX, originZ;

static void setCorner(short* corner, int point, int radius, int y)
{
    corner[0] = (short)(ringX(point, radius) - originX);
    corner[1] = (short)y;
    corner[2] = (short)(ringZ(point, radius) - originZ);
}

/* One stretch of the course from point i to the next: its ground, striped every other
   stretch, and its two walls, textured. */
static unsigned int drawStretch(unsigned int* ordering, int i)
{
    const int j = i + 1 == COURSE_POINTS ? 0 : i + 1;
    short q[4][3];
    unsigned int xy[4], depth, drawn = 0;
    originX = ringX(i, COURSE_INNER);
    originZ = ringZ(i, COURSE_INNER);
    loadStretchOrigin(originX, originZ);
    setCorner(q[0], i, COURSE_INNER, 0);
    setCorner(q[1], i, COURSE_OUTER, 0);
    setCorner(q[2], j, COURSE_INNER, 0);
    setCorner(q[3], j, COURSE_OUTER, 0);
    if ((depth = project(q, xy, 0)) != 0) {
        paint(ordering, depth, xy, i == 0 ? 0xE0E0E0 : (i & 1) ? 0x505050 : 0x606060);
        ++drawn;
    }
    setCorner(q[0], i, COURSE_OUTER, -WALL_HEIGHT);
    setCorner(q[1], j, COURSE_OUTER, -WALL_HEIGHT);
    setCorner(q[2], i, COURSE_OUTER, 0);
    setCorner(q[3], j, COURSE_OUTER, 0);
    if ((depth = project(q, xy, 0)) != 0) {
        paintWall(ordering, depth, xy, (i & 1) ? 0x2020C0 : 0xE0E0E0);
        ++drawn;
    }
    setCorner(q[0], j, COURSE_INNER, -WALL_HEIGHT);
    setCorner(q[1], i, COURSE_INNER, -WALL_HEIGHT);
    setCorner(q[2], j, COURSE_INNER, 0);
    setCorner(q[3], i, COURSE_INNER, 0);
    if ((depth = project(q, xy, 0)) != 0) {
        paintWall(ordering, depth, xy, (i & 1) ? 0xC02020 : 0xE0E0E0);
        ++drawn;
    }
    return drawn;
}

unsigned int sceneDraw(unsigned int* ordering, const struct Car* car)
{
    unsigned int drawn = 0, xy[4];
    short q[4][3];
    int i, k;
    loadCamera(car);
    for (i = 0; i < COURSE_POINTS; ++i)
        drawn += drawStretch(ordering, i);
    loadCarView(car);
    for (i = 0; i < 5; ++i) {
        for (k = 0; k < 4; ++k) {
            q[k][0] = carCorners[carFaces[i][k]][0];
            q[k][1] = carCorners[carFaces[i][k]][1];
            q[k][2] = carCorners[carFaces[i][k]][2];
        }
        if (project(q, xy, 1) != 0) {
            paint(ordering, 1, xy, carShades[i]);
            ++drawn;
        }
    }
    return drawn;
}
