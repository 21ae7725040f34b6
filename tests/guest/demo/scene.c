/* The cube: eight corners turned and projected by the GTE (RTPT, then RTPS for each
   face's fourth corner), faces turned away dropped by NCLIP, the rest sorted by AVSZ4
   into the ordering table; even faces Gouraud shaded, odd faces textured and shaded. */
#include "demo.h"

#define GTE_CTC(r, v) __asm__ volatile("ctc2 %0, $" #r "\n" : : "r"(v))
#define GTE_MTC(r, v) __asm__ volatile("mtc2 %0, $" #r "\n" : : "r"(v))
#define GTE_MFC(r, out) __asm__ volatile("mfc2 %0, $" #r "\n nop\n" : "=r"(out))
#define GTE_RUN(word) __asm__ volatile("nop\n nop\n .word " #word "\n nop\n nop\n" : : : "memory")
#define RTPS GTE_RUN(0x4A180001)
#define RTPT GTE_RUN(0x4A280030)
#define NCLIP GTE_RUN(0x4B400006)
#define AVSZ4 GTE_RUN(0x4B68002E)

#define SIZE 60
#define FIXED_ONE 4096

static const short corners[8][3] = {
    {-SIZE, -SIZE, -SIZE}, {SIZE, -SIZE, -SIZE}, {-SIZE, SIZE, -SIZE}, {SIZE, SIZE, -SIZE},
    {-SIZE, -SIZE, SIZE},  {SIZE, -SIZE, SIZE},  {-SIZE, SIZE, SIZE},  {SIZE, SIZE, SIZE},
};
/* Each face's corners in the GPU's quad order: top left, top right, bottom left, bottom
   right, as seen from outside. */
static const unsigned char faces[6][4] = {
    {0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {4, 5, 0, 1}, {2, 3, 6, 7},
};
static const unsigned int shades[6][4] = {
    {0x0000F0, 0x00F000, 0xF00000, 0xF0F0F0}, {0x808080, 0x8080FF, 0x80FF80, 0xFF8080},
    {0x00C0F0, 0xF0C000, 0xC000F0, 0x40F040}, {0x808080, 0x606060, 0xA0A0A0, 0xFFFFFF},
    {0xF000F0, 0x00F0F0, 0xF0F000, 0x404040}, {0x8080FF, 0x808080, 0xFF8080, 0x80FF80},
};

/* Angles kept as a cosine and sine pair, turned by an integer rotation that keeps their
   length: no tables and no floating point. */
struct Turn {
    int cosine;
    int sine;
};
static struct Turn spin = {FIXED_ONE, 0};
static struct Turn tilt = {FIXED_ONE, 0};

static void turn(struct Turn* t, int step)
{
    t->sine += (t->cosine * step) >> 12;
    t->cosine -= (t->sine * step) >> 12;
}

static unsigned int pair(int low, int high)
{
    return (unsigned int)(low & 0xFFFF) | (unsigned int)high << 16;
}

/* The rotation spin about y after tilt about x. */
static void loadRotation(void)
{
    const int c = spin.cosine, s = spin.sine, cb = tilt.cosine, sb = tilt.sine;
    GTE_CTC(0, pair(c, (s * sb) >> 12));
    GTE_CTC(1, pair((s * cb) >> 12, 0));
    GTE_CTC(2, pair(cb, -sb));
    GTE_CTC(3, pair(-s, (c * sb) >> 12));
    GTE_CTC(4, pair((c * cb) >> 12, 0));
}

void sceneStart(void)
{
    unsigned int status;
    __asm__ volatile("mfc0 %0, $12\n nop\n" : "=r"(status));
    __asm__ volatile("mtc0 %0, $12\n nop\n" : : "r"(status | 0x40000000));
    GTE_CTC(5, 0);
    GTE_CTC(6, 0);
    GTE_CTC(7, 400);
    GTE_CTC(24, 160 << 16);
    GTE_CTC(25, 120 << 16);
    GTE_CTC(26, 256);
    GTE_CTC(29, FIXED_ONE / 3);
    GTE_CTC(30, FIXED_ONE / 4);
}

static void loadCorner(int slot, int index)
{
    const unsigned int xy = pair(corners[index][0], corners[index][1]);
    const unsigned int z = (unsigned int)(corners[index][2] & 0xFFFF);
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

/* Even faces: a Gouraud-shaded quad. */
static void paintShaded(unsigned int* ordering, unsigned int depth, int face, const unsigned int* xy)
{
    unsigned int* p = gpuPacket(8);
    int i;
    for (i = 0; i < 4; ++i) {
        p[1 + 2 * i] = shades[face][i];
        p[2 + 2 * i] = xy[i];
    }
    p[1] |= 0x38000000;
    gpuInsert(ordering, depth, p, 8);
}

/* Odd faces: a shaded quad of the texture. */
static void paintTextured(unsigned int* ordering, unsigned int depth, int face, const unsigned int* xy)
{
    static const unsigned int uv[4] = {0x0000, 0x000F, 0x0F00, 0x0F0F};
    unsigned int* p = gpuPacket(12);
    int i;
    for (i = 0; i < 4; ++i) {
        p[1 + 3 * i] = shades[face][i];
        p[2 + 3 * i] = xy[i];
        p[3 + 3 * i] = uv[i];
    }
    p[1] |= 0x3C000000;
    p[6] |= (unsigned int)((640 / 64) | 2 << 7) << 16;
    gpuInsert(ordering, depth, p, 12);
}

/* Called through pointers, as a title's renderers often are. */
typedef void (*Painter)(unsigned int* ordering, unsigned int depth, int face, const unsigned int* xy);
static Painter painters[2] = {paintShaded, paintTextured};

static unsigned int drawFace(unsigned int* ordering, int face)
{
    unsigned int xy[4], depth;
    int area;
    loadCorner(0, faces[face][0]);
    loadCorner(1, faces[face][1]);
    loadCorner(2, faces[face][2]);
    RTPT;
    NCLIP;
    GTE_MFC(24, area);
    if (area <= 0)
        return 0;
    GTE_MFC(12, xy[0]);
    GTE_MFC(13, xy[1]);
    GTE_MFC(14, xy[2]);
    loadCorner(0, faces[face][3]);
    RTPS;
    GTE_MFC(14, xy[3]);
    AVSZ4;
    GTE_MFC(7, depth);
    depth >>= 1;
    if (depth < 1)
        depth = 1;
    if (depth > ORDERING_LENGTH - 2)
        depth = ORDERING_LENGTH - 2;
    painters[face & 1](ordering, depth, face, xy);
    return 1;
}

unsigned int sceneDraw(unsigned int* ordering, unsigned int buttons)
{
    unsigned int drawn = 0;
    int face;
    turn(&spin, buttons & buttonLeft ? -96 : buttons & buttonRight ? 192 : 48);
    turn(&tilt, buttons & buttonUp ? -64 : buttons & buttonDown ? 64 : 20);
    loadRotation();
    for (face = 0; face < 6; ++face)
        drawn += drawFace(ordering, face);
    return drawn;
}
