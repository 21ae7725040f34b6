/* The race's picture: the ring-shaped course (ground quads between its inner and outer
   edges, a wall along each edge) and the car, each corner turned and projected by the GTE
   (RTPT, then RTPS for a quad's fourth corner) for a camera behind and above the car,
   each stretch given in coordinates of its own with the camera moved to its origin,
   pieces too near the camera dropped (the road of a stretch cut where it comes too near), the
   rest sorted by AVSZ4 into the ordering table and
   faded by the GTE (DPCS) toward the sky's colour with their distance, from 600 units on, up
   to half way (in the mist over the far side of the ring, from 300 units on and whole from
   900); the faded colour is stored from the GTE into the packet as its command word.
   The car is a box whose faces turned away are dropped by NCLIP, drawn in front of the rest,
   each face lit by the GTE (NCCS) from its normal: a light from above and one along each of
   its ends, its sides in the back colour alone. In the far view the camera stands twice as
   far back and higher, and the car is drawn from its farther record: its top and its back
   alone, textured from the car's paint in VRAM. Low in the sky ahead of the start, the sun
   is painted behind everything as a title paints it: a halo and a disc, each a square
   facing the camera far along the sun's direction, turned and projected by the GTE with
   the camera's rotation alone, textured from a round sprite made in VRAM at start and
   added to the sky behind it. A start gantry stands across the course over the start
   line: two posts beyond the walls and a beam over the course, with the timing
   board hung under the beam's middle, each a box in the gantry's own axes turned by the
   GTE with the camera's rotation times the gantry's turn, its faces turned away dropped by
   NCLIP and the rest faded with the course. */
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
#define NCCS GTE_RUN(0x4A08041B)
#define DPCS GTE_RUN(0x4A080010)
#define GTE_SWC(r, at) __asm__ volatile("swc2 $" #r ", 0(%0)\n" : : "r"(at) : "memory")

#define FIXED_ONE 4096
/* The GTE's projection distance H. */
#define PROJECTION 256
#define CAMERA_BACK 260
#define CAMERA_HEIGHT 110
#define FAR_BACK 520
#define FAR_HEIGHT 220
#define WALL_HEIGHT 40
#define NEAR 130
/* The camera looks down by 12 degrees. */
#define PITCH_COS 4006
#define PITCH_SIN 852
/* Screen coordinates saturated by the GTE. */
#define FLAG_SATURATED (1u << 14 | 1u << 13)
/* The fade: toward the sky's colour (the frame's clear colour, in sixteenths), none nearer
   than FADE_START and half of it far away. The GTE's IR0 is (DQA x 65536 H / SZ + DQB) / 4096,
   0 at SZ = FADE_START with DQA = -(DQB / 65536) FADE_START / H and DQB = FADE_FAR. */
#define FADE_START 600
#define FADE_FAR (1 << 23)
/* The race's fog, which it loads the GTE from and where the host's title module reads it. */
static const struct Fog fog = {{0x10 << 4, 0x0C << 4, 0x20 << 4}, FADE_START, FADE_FAR, PROJECTION};
/* The mist: while the car is on the stretches MIST_FIRST to MIST_LAST, across the ring from
   the start, the fade is none nearer than MIST_START and whole at three times that, where
   DQB's three halves of a whole less the slope's share reach one whole. */
#define MIST_FIRST 20
#define MIST_LAST 23
#define MIST_START 300
#define MIST_FAR (3 << 23)
static const struct Fog mist = {{0x10 << 4, 0x0C << 4, 0x20 << 4}, MIST_START, MIST_FAR, PROJECTION};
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
/* Each face's normal, of length 4096, the title's y down. */
static const short carNormals[5][3] = {
    {0, 0, -FIXED_ONE}, {0, 0, FIXED_ONE}, {-FIXED_ONE, 0, 0}, {FIXED_ONE, 0, 0}, {0, -FIXED_ONE, 0},
};
/* The car's light: the lights' directions row by row (above, the back end, the front end),
   each light's colour in 1/4096 by channel row by row, the back colour in 1/4096 and the
   paint, red, with the flat quad's command in its top byte. The ends come out 0x2020E0, the
   sides 0x1010A0 and the top 0x4040FF. */
static const short carLights[3][3] = {{0, -FIXED_ONE, 0}, {0, 0, -FIXED_ONE}, {0, 0, FIXED_ONE}};
static const short carLightColours[3][3] = {{3040, 2048, 2048}, {12288, 4096, 4096}, {12288, 4096, 4096}};
static const int carBackColour[3] = {5120, 4096, 4096};
#define CAR_PAINT 0x28101080

/* The car's paint in VRAM below the walls' texture, in the walls' page: four texels across
   of the top's colour, then the ends', then the sides', four rows down. */
#define PAINT_X WALL_X
#define PAINT_Y 32
#define PAINT_WIDTH 12
#define PAINT_HEIGHT 4
#define PAINT_LAST (PAINT_Y + PAINT_HEIGHT - 1)
#define TEXEL(r, g, b) ((r) >> 3 | ((g) >> 3) << 5 | ((b) >> 3) << 10)

/* The farther record: the top first, then the back, in the GPU's quad order. */
static const short fartherCorners[6][3] = {
    {-20, -24, 35}, {20, -24, 35}, {-20, -24, -35}, {20, -24, -35}, {-20, 0, -35}, {20, 0, -35},
};
static const unsigned char fartherFaces[2][4] = {{0, 1, 2, 3}, {2, 3, 4, 5}};
/* The paint each of the farther record's faces takes, by its first texel column. */
static const unsigned char fartherPaint[2] = {0, 4};
static const struct FartherRecord farther = {
    fartherCorners,
    6,
    5,
    /* The model's faces: its two ends, its two sides and its top. */
    {
        {PAINT_X, 0, 0, 0, 15, {4, PAINT_Y, 7, PAINT_LAST}, 0, 1},
        {PAINT_X, 0, 0, 0, 15, {4, PAINT_Y, 7, PAINT_LAST}, 0, 1},
        {PAINT_X, 0, 0, 0, 15, {8, PAINT_Y, 11, PAINT_LAST}, 0, 1},
        {PAINT_X, 0, 0, 0, 15, {8, PAINT_Y, 11, PAINT_LAST}, 0, 1},
        {PAINT_X, 0, 0, 0, 15, {0, PAINT_Y, 3, PAINT_LAST}, 0, 1},
    },
};

/* The sun's sprite: 16 texels square beside the car's paint in the walls' page, round,
   brightest at its middle; the squares add it to what is behind them. */
#define SUN_U 16
#define SUN_V 32
#define SUN_TEXELS 16
#define SUN_PAGE (WALL_PAGE | 1 << 5)
/* The sun 30 degrees round from z toward x and 8 degrees up, 24000 units away: the halo's
   corners 1500 units from its middle along the square's two sides, the disc's 470, each in
   the GPU's quad order. The host's demo title module states the same sun in its sky record. */
static const short sunHalo[4][3] = {{10480, -4826, 21152},
                                    {13078, -4826, 19652},
                                    {10689, -1855, 21513},
                                    {13287, -1855, 20013}};
static const short sunDisc[4][3] = {{11443, -3806, 20761},
                                    {12258, -3806, 20291},
                                    {11509, -2875, 20874},
                                    {12323, -2875, 20404}};
/* The halo's texels are drawn at a quarter of the disc's brightness. */
#define SUN_HALO_COLOUR 0x202020
#define SUN_DISC_COLOUR 0x808080

/* The start gantry at the course's point GANTRY_POINT, in its own axes (x out across the
   course, y down, z along the course), its origin on the course's middle line: the inner
   post, the outer post and the beam, each eight corners in the car's corner order, so that
   the car's faces and normals serve each; and the timing board under the beam's middle. */
#define GANTRY_POINT 0
static const short gantryCorners[24][3] = {
    {-140, -136, -6}, {-128, -136, -6}, {-140, 0, -6},   {-128, 0, -6},   {-140, -136, 6},  {-128, -136, 6},
    {-140, 0, 6},     {-128, 0, 6},     {128, -136, -6}, {140, -136, -6}, {128, 0, -6},     {140, 0, -6},
    {128, -136, 6},   {140, -136, 6},   {128, 0, 6},     {140, 0, 6},     {-140, -148, -6}, {140, -148, -6},
    {-140, -136, -6}, {140, -136, -6},  {-140, -148, 6}, {140, -148, 6},  {-140, -136, 6},  {140, -136, 6},
};
static const short boardCorners[8][3] = {
    {-48, -136, -4}, {48, -136, -4}, {-48, -112, -4}, {48, -112, -4},
    {-48, -136, 4},  {48, -136, 4},  {-48, -112, 4},  {48, -112, 4},
};
/* Each face's colour, by the car's faces: its ends, its sides and its top; the gantry grey,
   the board blue. */
static const unsigned int gantryColours[5] = {0x606060, 0x606060, 0x484848, 0x484848, 0x808080};
static const unsigned int boardColours[5] = {0xC08000, 0xC08000, 0x906000, 0x906000, 0xE0A000};

static struct Gantry gantry;
static int farView;

/* The camera of the frame: its rotation, its translation for the world's origin and its eye. */
static int cameraRotation[3][3];
static int cameraTranslation[3];
static int cameraEye[3];

static unsigned int pair(int low, int high)
{
    return (unsigned int)(low & 0xFFFF) | (unsigned int)high << 16;
}

/* The paint, two texels a word. */
static void uploadPaint(void)
{
    static const unsigned int colours[3] = {TEXEL(0xFF, 0x40, 0x40), TEXEL(0xE0, 0x20, 0x20), TEXEL(0xA0, 0x10, 0x10)};
    int row, texels;
    GP0 = 0xA0000000;
    GP0 = PAINT_Y << 16 | PAINT_X;
    GP0 = PAINT_HEIGHT << 16 | PAINT_WIDTH;
    for (row = 0; row < PAINT_HEIGHT; ++row)
        for (texels = 0; texels < PAINT_WIDTH / 2; ++texels)
            GP0 = colours[texels >> 1] | colours[texels >> 1] << 16;
}

/* The sun's round sprite: warm white, fading from its middle to nothing at its edge, each
   lit texel with its semi-transparency bit so that the squares add it; the rest clear. */
static void uploadSun(void)
{
    int x, y;
    GP0 = 0xA0000000;
    GP0 = SUN_V << 16 | (WALL_X + SUN_U);
    GP0 = SUN_TEXELS << 16 | SUN_TEXELS;
    for (y = 0; y < SUN_TEXELS; ++y)
        for (x = 0; x < SUN_TEXELS; x += 2) {
            unsigned int texels[2], k;
            for (k = 0; k < 2; ++k) {
                const int dx = 2 * (x + (int)k) - (SUN_TEXELS - 1), dy = 2 * y - (SUN_TEXELS - 1);
                const int d2 = dx * dx + dy * dy, edge = SUN_TEXELS * SUN_TEXELS;
                const int level = d2 >= edge ? 0 : 31 - 31 * d2 / edge;
                texels[k] = level == 0
                                ? 0
                                : (unsigned int)(level | (level * 29 / 31) << 5 | (level * 24 / 31) << 10) | 0x8000;
            }
            GP0 = texels[0] | texels[1] << 16;
        }
}

/* The fog into the GTE, and where the host's title module reads it. */
static void loadFog(const struct Fog* f)
{
    GTE_CTC(21, f->farColour[0]);
    GTE_CTC(22, f->farColour[1]);
    GTE_CTC(23, f->farColour[2]);
    GTE_CTC(27, (unsigned int)(-(f->far >> 16) * f->start / f->projection) & 0xFFFF);
    GTE_CTC(28, f->far);
    STATE->fog = (unsigned int)f;
}

void sceneStart(void)
{
    unsigned int status;
    __asm__ volatile("mfc0 %0, $12\n nop\n" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n nop\n" : : "r"(status | 0x40000000));
    GTE_CTC(24, 160 << 16);
    GTE_CTC(25, 120 << 16);
    GTE_CTC(26, PROJECTION);
    GTE_CTC(29, FIXED_ONE / 3);
    GTE_CTC(30, FIXED_ONE / 4);
    loadFog(&fog);
    STATE->carModel = (unsigned int)carCorners;
    STATE->cameraRotation = (unsigned int)cameraRotation;
    STATE->cameraEye = (unsigned int)cameraEye;
    STATE->carFarther = (unsigned int)&farther;
    gantry.x = ringX(GANTRY_POINT, COURSE_MIDDLE);
    gantry.z = ringZ(GANTRY_POINT, COURSE_MIDDLE);
    gantry.cosine = ringX(GANTRY_POINT, FIXED_ONE);
    gantry.sine = ringZ(GANTRY_POINT, FIXED_ONE);
    gantry.boardHung = 1;
    STATE->gantryRecord = (unsigned int)&gantry;
    STATE->gantryModel = (unsigned int)gantryCorners;
    uploadPaint();
    uploadSun();
}

void sceneFarView(int on)
{
    farView = on;
}

static void setRotation(int m[3][3])
{
    GTE_CTC(0, pair(m[0][0], m[0][1]));
    GTE_CTC(1, pair(m[0][2], m[1][0]));
    GTE_CTC(2, pair(m[1][1], m[1][2]));
    GTE_CTC(3, pair(m[2][0], m[2][1]));
    GTE_CTC(4, m[2][2]);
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
    setRotation(m);
}

/* The camera: turned to the car's heading, behind and above the car. */
static void loadCamera(const struct Car* car)
{
    const int c = car->cosine, s = car->sine;
    const int back = farView ? FAR_BACK : CAMERA_BACK, height = farView ? FAR_HEIGHT : CAMERA_HEIGHT;
    const int eye[3] = {(car->x >> 4) - (s * back >> 12), -height, (car->z >> 4) - (c * back >> 12)};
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
    const int back = farView ? FAR_BACK : CAMERA_BACK, height = farView ? FAR_HEIGHT : CAMERA_HEIGHT;
    int m[3][3];
    loadRotation(c, s, m);
    GTE_CTC(5, 0);
    GTE_CTC(6, (PITCH_COS * height - PITCH_SIN * back) >> 12);
    GTE_CTC(7, (PITCH_SIN * height + PITCH_COS * back) >> 12);
}

/* The car's light into the GTE: the lights, their colours, the back colour and the paint. */
static void loadCarLight(void)
{
    GTE_CTC(8, pair(carLights[0][0], carLights[0][1]));
    GTE_CTC(9, pair(carLights[0][2], carLights[1][0]));
    GTE_CTC(10, pair(carLights[1][1], carLights[1][2]));
    GTE_CTC(11, pair(carLights[2][0], carLights[2][1]));
    GTE_CTC(12, carLights[2][2]);
    GTE_CTC(13, carBackColour[0]);
    GTE_CTC(14, carBackColour[1]);
    GTE_CTC(15, carBackColour[2]);
    GTE_CTC(16, pair(carLightColours[0][0], carLightColours[0][1]));
    GTE_CTC(17, pair(carLightColours[0][2], carLightColours[1][0]));
    GTE_CTC(18, pair(carLightColours[1][1], carLightColours[1][2]));
    GTE_CTC(19, pair(carLightColours[2][0], carLightColours[2][1]));
    GTE_CTC(20, carLightColours[2][2]);
    GTE_MTC(6, CAR_PAINT);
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

/* The lit colour of a face from its normal, with the flat quad's command in its top byte. */
static unsigned int lightFace(const short* normal)
{
    unsigned int colour;
    loadCorner(0, normal);
    NCCS;
    GTE_MFC(22, colour);
    return colour;
}

/* Set by project: the quad reaches nearer the camera than NEAR, with a corner beyond it, and
   its corners' depths. */
static int projectedNear, projectedZ[4];

/* Projects a quad's corners into xy; gives its ordering table depth, or 0 when it is too
   near the camera or off the GTE's screen range. cull drops it when turned away. */
static unsigned int project(short corners[4][3], unsigned int* xy, int cull)
{
    unsigned int depth, flags, more;
    int area, z0, z1, z2, z3;
    projectedNear = 0;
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
    projectedZ[0] = z0;
    projectedZ[1] = z1;
    projectedZ[2] = z2;
    projectedZ[3] = z3;
    projectedNear = (z0 < NEAR || z1 < NEAR || z2 < NEAR || z3 < NEAR) &&
                    (z0 >= NEAR || z1 >= NEAR || z2 >= NEAR || z3 >= NEAR);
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

/* The command word faded by the depth of the quad just projected, stored into the packet. */
static void fadeInto(unsigned int* word, unsigned int command)
{
    GTE_MTC(6, command);
    DPCS;
    GTE_SWC(22, word);
}

/* A flat quad of the command word given, faded or not. */
static void paint(unsigned int* ordering, unsigned int depth, const unsigned int* xy, unsigned int command, int faded)
{
    unsigned int* p = gpuPacket(5);
    if (faded)
        fadeInto(p + 1, command);
    else
        p[1] = command;
    p[2] = xy[0];
    p[3] = xy[1];
    p[4] = xy[2];
    p[5] = xy[3];
    gpuInsert(ordering, depth, p, 5);
}

/* A wall's quad with the walls' texture once along it, its texels times the faded colour / 128. */
static void paintWall(unsigned int* ordering, unsigned int depth, const unsigned int* xy, unsigned int colour)
{
    const unsigned int far = WALL_TEXELS - 1;
    unsigned int* p = gpuPacket(9);
    fadeInto(p + 1, 0x2C000000 | colour);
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

/* A textured quad of the command word given, its texels the rectangle from left, low to
   right, high of the page given, at depth. */
static void paintTexels(unsigned int* ordering, unsigned int depth, const unsigned int* xy, unsigned int command,
                        unsigned int page, unsigned int left, unsigned int low, unsigned int right, unsigned int high)
{
    unsigned int* p = gpuPacket(9);
    p[1] = command;
    p[2] = xy[0];
    p[3] = low << 8 | left;
    p[4] = xy[1];
    p[5] = page << 16 | low << 8 | right;
    p[6] = xy[2];
    p[7] = high << 8 | left;
    p[8] = xy[3];
    p[9] = high << 8 | right;
    gpuInsert(ordering, depth, p, 9);
}

/* A face of the farther record with the car's paint from that texel column. */
static void paintFarther(unsigned int* ordering, const unsigned int* xy, unsigned int u)
{
    paintTexels(ordering, 1, xy, 0x2C808080, WALL_PAGE, u, PAINT_Y, u + 3, PAINT_LAST);
}

/* A face's four corners out of its record's corners, in the face's order. */
static void faceCorners(short q[4][3], const short (*corners)[3], const unsigned char* face)
{
    int k;
    for (k = 0; k < 4; ++k) {
        q[k][0] = corners[face[k]][0];
        q[k][1] = corners[face[k]][1];
        q[k][2] = corners[face[k]][2];
    }
}

/* Projects a square of the sun into xy; false when it does not project whole. */
static int projectSun(const short (*corners)[3], unsigned int* xy)
{
    short q[4][3];
    int k;
    for (k = 0; k < 4; ++k) {
        q[k][0] = corners[k][0];
        q[k][1] = corners[k][1];
        q[k][2] = corners[k][2];
    }
    return project(q, xy, 0) != 0;
}

/* Whether the middle of a projected square is on the screen (320 x 240 from the GTE's
   origin). */
static int onScreen(const unsigned int* xy)
{
    int x = 0, y = 0, k;
    for (k = 0; k < 4; ++k) {
        x += (short)(xy[k] & 0xFFFF);
        y += (short)(xy[k] >> 16);
    }
    return x >= 0 && x < 4 * 320 && y >= 0 && y < 4 * 240;
}

/* The sun seen from the camera: turned with it but never moved, so that it stays where it
   is in the sky however far the car goes; its halo and its disc, added over the sky, only
   while its disc's middle is on the screen. */
static void drawSun(unsigned int* ordering)
{
    unsigned int disc[4], halo[4];
    GTE_CTC(5, 0);
    GTE_CTC(6, 0);
    GTE_CTC(7, 0);
    if (!projectSun(sunDisc, disc) || !onScreen(disc) || !projectSun(sunHalo, halo))
        return;
    paintTexels(ordering, ORDERING_LENGTH - 1, halo, 0x2E000000 | SUN_HALO_COLOUR, SUN_PAGE, SUN_U, SUN_V,
                SUN_U + SUN_TEXELS - 1, SUN_V + SUN_TEXELS - 1);
    paintTexels(ordering, ORDERING_LENGTH - 1, disc, 0x2E000000 | SUN_DISC_COLOUR, SUN_PAGE, SUN_U, SUN_V,
                SUN_U + SUN_TEXELS - 1, SUN_V + SUN_TEXELS - 1);
}

/* The car as its farther record has it. */
static unsigned int drawFarther(unsigned int* ordering)
{
    unsigned int xy[4], drawn = 0;
    short q[4][3];
    int i;
    for (i = 0; i < 2; ++i) {
        faceCorners(q, fartherCorners, fartherFaces[i]);
        if (project(q, xy, 1) != 0) {
            paintFarther(ordering, xy, fartherPaint[i]);
            ++drawn;
        }
    }
    return drawn;
}

/* The gantry seen from the camera: the camera's rotation times the gantry's turn about y
   (its x out across the course, its z along it), and the camera moved to its middle. */
static void loadGantryView(void)
{
    const int c = gantry.cosine, s = gantry.sine;
    int(*r)[3] = cameraRotation;
    int m[3][3], i;
    for (i = 0; i < 3; ++i) {
        m[i][0] = (r[i][0] * c + r[i][2] * s) >> 12;
        m[i][1] = r[i][1];
        m[i][2] = (r[i][2] * c - r[i][0] * s) >> 12;
    }
    setRotation(m);
    loadStretchOrigin(gantry.x, gantry.z);
}

/* One box of eight corners in the car's corner order, its faces that face the camera in
   their colours, faded with their distance. */
static unsigned int drawBox(unsigned int* ordering, const short (*corners)[3], const unsigned int* colours)
{
    unsigned int xy[4], depth, drawn = 0;
    short q[4][3];
    int i;
    for (i = 0; i < 5; ++i) {
        faceCorners(q, corners, carFaces[i]);
        if ((depth = project(q, xy, 1)) != 0) {
            paint(ordering, depth, xy, 0x28000000 | colours[i], 1);
            ++drawn;
        }
    }
    return drawn;
}

/* The gantry's posts and beam, and its board while it hangs there. */
static unsigned int drawGantry(unsigned int* ordering)
{
    unsigned int drawn = 0;
    int i;
    loadGantryView();
    for (i = 0; i < 3; ++i)
        drawn += drawBox(ordering, gantryCorners + 8 * i, gantryColours);
    if (gantry.boardHung)
        drawn += drawBox(ordering, boardCorners, boardColours);
    return drawn;
}

/* The stretch being drawn's origin: its first point on the inner edge. */
static int originX, originZ;

static void setCorner(short* corner, int point, int radius, int y)
{
    corner[0] = (short)(ringX(point, radius) - originX);
    corner[1] = (short)y;
    corner[2] = (short)(ringZ(point, radius) - originZ);
}

/* The road of a stretch whose quad reaches nearer the camera than NEAR: each of its long
   edges (corner 0 to 2, corner 1 to 3) cut where its depth reaches NEAR (a little beyond, for
   the GTE's rounding) and the part beyond drawn. The stretch the camera stands over is longer
   than the distance from NEAR to the bottom of the screen, so that dropping it whole would
   leave the road under the car undrawn. */
#define NEAR_CUT (NEAR + 2)
static unsigned int drawNearRoad(unsigned int* ordering, short (*q)[3], unsigned int command)
{
    short cut[4][3];
    unsigned int xy[4], depth;
    int e, c;
    for (e = 0; e < 2; ++e) {
        int n = e, f = e + 2, t;
        if (projectedZ[n] > projectedZ[f]) {
            n = e + 2;
            f = e;
        }
        if (projectedZ[f] < NEAR_CUT)
            return 0;
        t = projectedZ[n] >= NEAR_CUT ? 0 : ((NEAR_CUT - projectedZ[n]) << 12) / (projectedZ[f] - projectedZ[n]);
        for (c = 0; c < 3; ++c) {
            cut[n][c] = (short)(q[n][c] + (((q[f][c] - q[n][c]) * t) >> 12));
            cut[f][c] = q[f][c];
        }
    }
    if ((depth = project(cut, xy, 0)) == 0)
        return 0;
    paint(ordering, depth, xy, command, 1);
    return 1;
}

/* One stretch of the course from point i to the next: its ground, striped every other
   stretch, and its two walls, textured. */
static unsigned int drawStretch(unsigned int* ordering, int i)
{
    const int j = i + 1 == COURSE_POINTS ? 0 : i + 1;
    const unsigned int road = 0x28000000 | (i == 0 ? 0xE0E0E0 : (i & 1) ? 0x505050 : 0x606060);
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
        paint(ordering, depth, xy, road, 1);
        ++drawn;
    } else if (projectedNear) {
        drawn += drawNearRoad(ordering, q, road);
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
    int i;
    loadFog(STATE->stretch >= MIST_FIRST && STATE->stretch <= MIST_LAST ? &mist : &fog);
    loadCamera(car);
    drawSun(ordering);
    for (i = 0; i < COURSE_POINTS; ++i)
        drawn += drawStretch(ordering, i);
    loadCarView(car);
    if (farView) {
        drawn += drawFarther(ordering);
    } else {
        loadCarLight();
        for (i = 0; i < 5; ++i) {
            faceCorners(q, carCorners, carFaces[i]);
            if (project(q, xy, 1) != 0) {
                paint(ordering, 1, xy, lightFace(carNormals[i]), 0);
                ++drawn;
            }
        }
    }
    return drawn + drawGantry(ordering);
}
