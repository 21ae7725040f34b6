/* The demo title: an intro movie from the disc through the picture decoder with the title
   tune from the disc's CD audio track, a title screen with a menu drawn from a font made at
   start, then the race round a ring-shaped course with a lap timer, drawn with the GTE and
   the GPU through an ordering table, with music streamed from the disc's XA file and the
   engine on the sound unit, the best lap kept on the memory card; a tone on the sound unit; the pad read through the
   serial port; text through the BIOS; one picture a vertical blank. Select held at the start, or pressed, turns the
   music off (and on again); Start pressed in the race pauses it on a copy of its last picture, and pressed again goes
   on. */
#ifndef DEMO_H
#define DEMO_H

#define IO32(a) (*(volatile unsigned int*)(a))
#define IO16(a) (*(volatile unsigned short*)(a))
#define IO8(a) (*(volatile unsigned char*)(a))

#define I_STAT IO32(0x1F801070)
#define GP0 IO32(0x1F801810)
#define GP1 IO32(0x1F801814)
#define DPCR IO32(0x1F8010F0)
#define DMA_MADR(ch) IO32(0x1F801080 + 16 * (ch))
#define DMA_BCR(ch) IO32(0x1F801084 + 16 * (ch))
#define DMA_CHCR(ch) IO32(0x1F801088 + 16 * (ch))
#define SPU(offset) IO16(0x1F801C00 + (offset))

/* What the demo has done, where tests can read it. */
struct DemoState {
    unsigned int frames;
    unsigned int buttons;
    unsigned int facesDrawn;
    unsigned int keyOns;
    unsigned int padAnswers;
    unsigned int movieFrames;
    unsigned int sectorsRead;
    unsigned int musicLoops;
    unsigned int musicOn;
    unsigned int titleFrames;
    unsigned int menuItem;
    unsigned int laps;
    unsigned int lastLap;
    unsigned int bestLap;
    unsigned int speed;
    unsigned int stretch;
    unsigned int saves;
    /* Where the race keeps its car (struct Car) and the car's model (eight corners of three
       shorts), for the host's title module; 0 before the race. */
    unsigned int carRecord;
    unsigned int carModel;
    /* The race's camera of the frame: its rotation (nine ints of 1/4096, row by row) and its
       eye in the world (three ints); 0 before the race. */
    unsigned int cameraRotation;
    unsigned int cameraEye;
    /* Where the race keeps the car's farther record (struct FartherRecord), which it draws
       the car from in the far view; 0 before the race. */
    unsigned int carFarther;
    /* Where the race keeps its start gantry (struct Gantry) and the gantry's model (24
       corners of three shorts: its two posts and its beam, eight corners each); 0 before the
       race. */
    unsigned int gantryRecord;
    unsigned int gantryModel;
    /* 1 while the race is paused. */
    unsigned int paused;
    /* Where the race keeps its fog (struct Fog); 0 before the race. */
    unsigned int fog;
    /* Where the race keeps its gate (struct Gate); 0 before the race. */
    unsigned int gate;
    /* The frames of the lap under way, which the race's HUD shows as its time. */
    unsigned int lapFrames;
};
#define STATE ((volatile struct DemoState*)0x80100000)

/* Pad buttons as the port gives them, 1 = pressed. */
enum {
    buttonSelect = 1 << 0,
    buttonStart = 1 << 3,
    buttonUp = 1 << 4,
    buttonRight = 1 << 5,
    buttonDown = 1 << 6,
    buttonLeft = 1 << 7,
    buttonTriangle = 1 << 12,
    buttonCross = 1 << 14,
    buttonSquare = 1 << 15,
};

/* The course: a ring of points every 7.5 degrees, read from the disc, between two walls. */
#define COURSE_POINTS 48
#define COURSE_INNER 580
#define COURSE_MIDDLE 700
#define COURSE_OUTER 820

/* The car: its place in 1/16 units, its heading as a cosine and sine of 1/4096 (0 is along
   z), its speed in 1/256 units a frame, and its steering, negative to the left. */
struct Car {
    int x;
    int z;
    int cosine;
    int sine;
    int speed;
    int steer;
};

/* The race's fog as it programs the GTE with it: the far colour the fade runs toward, in
   sixteenths as the GTE's registers 21 to 23 take it, the depth the fade starts at, the fade's
   far factor (DQB) and the projection distance the fade is reckoned with. */
struct Fog {
    unsigned int farColour[3];
    int start;
    int far;
    int projection;
};

/* The map cell of the ground the race rewrites: the gravel yard behind the field gate far
   north-west of the course, GATE_CELL of the ground's map (row by row, 96 cells a row), meadow
   (GATE_SHUT) while the car stands at the start and gravel (GATE_OPEN) once it has moved off.
   The race states the cell's kind in its memory, where the host's title module reads it. */
#define GATE_CELL 1940
#define GATE_SHUT 1
#define GATE_OPEN 13
struct Gate {
    unsigned int cell;
    unsigned int kind;
};

/* The start gantry across the course at one of its points: its middle on the course's middle
   line, its turn as the cosine and sine of 1/4096 from the world's x axis to its own (out
   across the course), and whether the timing board hangs under its beam (1) or not (0). */
struct Gantry {
    int x;
    int z;
    int cosine;
    int sine;
    unsigned int boardHung;
};

int bios_printf(const char* format, ...);
int bios_open(const char* name, int mode);
int bios_read(int fd, void* destination, int bytes);
int bios_close(int fd);
int bios_write(int fd, const void* source, int bytes);
void bios_bu_init(void);
unsigned int bios_open_event(unsigned int eventClass, unsigned int spec, unsigned int mode, void* handler);
int bios_test_event(unsigned int event);
int bios_enable_event(unsigned int event);
void bios_init_card(unsigned int value);
int bios_start_card(void);
void bios_flush_cache(void);

/* Waits for the next vertical blank and acknowledges it. */
void waitVblank(void);

void gpuStart(void);
/* Starts a frame into the buffer not on show and gives its ordering table. */
unsigned int* gpuBeginFrame(int buffer);
/* The next free words of the frame's packet memory. */
unsigned int* gpuPacket(unsigned int words);
/* Links a packet of words (tag word excluded) into the ordering table at depth. */
void gpuInsert(unsigned int* ordering, unsigned int depth, unsigned int* packet, unsigned int words);
void gpuEndFrame(unsigned int* ordering);
void gpuShow(int buffer);
/* gpuBeginFrame into the buffer not on show; gpuFlip waits for the vertical blank and shows
   it. */
unsigned int* gpuNextFrame(void);
void gpuFlip(void);
/* Copies the picture on show into the buffer not on show, for gpuFlip to show: a paused
   picture that draws nothing more. */
void gpuCopyShown(void);

/* Makes the font's texture and palette in VRAM. */
void fontUpload(void);
/* Draws a line of text (capitals, digits, ": . > -") at x, y in glyphs 6 x 8 times scale,
   the texels times colour / 128, in front of the frame's other packets. */
void textDraw(unsigned int* ordering, int x, int y, int scale, unsigned int colour, const char* text);
/* Writes value in that many decimal digits; gives the end. */
char* putNumber(char* at, unsigned int value, int digits);
/* Writes a count of frames as minutes, seconds and hundredths, m:ss.hh; gives the end. */
char* putTime(char* at, unsigned int frames);

/* The menu's and the race's code: overlays loaded from the disc at one address, each
   entered at its first word (placed there with OVERLAY_ENTRY) with the pad's buttons. */
#define OVERLAY_BASE 0x80080000
#define OVERLAY_BYTES 0x10000
#define OVERLAY_ENTRY __attribute__((section(".text.start")))
typedef void (*OverlayEntry)(unsigned int buttons);
/* Loads the overlay file and runs it; gives 0 when the file is not on the disc. */
int overlayRun(const char* name, unsigned int buttons);

/* The menu overlay: the title screen until the race is chosen. */
void titleRun(unsigned int buttons);
/* The race overlay: the race, one picture a vertical blank, for ever. */
void raceRun(unsigned int buttons);

/* Reads the course from the disc; gives 0 when it is missing or not a course of
   COURSE_POINTS points. */
int courseLoad(void);
/* The course's point at that radius. */
int ringX(int point, int radius);
int ringZ(int point, int radius);

/* The walls' texture: WALL_TEXELS square, 15-bit texels at WALL_X, WALL_Y in VRAM, its
   page's attribute for a textured polygon WALL_PAGE. */
#define WALL_TEXELS 32
#define WALL_X 768
#define WALL_Y 0
#define WALL_PAGE (WALL_X / 64 | 2 << 7)
/* Reads the walls' texture from the disc into VRAM; gives 0 when it is missing or not a
   texture of that size. */
int wallsLoad(void);

/* Where one of the car's own faces finds its colour in VRAM, in 16 bytes: its texture
   page's first column and row, its palette's place, the texel depth, the texels used (u and
   v lowest, then highest) and the faces that use them. */
struct FacePlace {
    unsigned short pageX;
    unsigned short pageY;
    unsigned short clutX;
    unsigned short clutY;
    unsigned char depth;
    unsigned char box[4];
    unsigned char unused;
    unsigned short count;
};

/* The car's farther record: a coarser record of its model, its top and its back alone,
   textured from the car's paint in VRAM, and the places of the paint of the model's own
   faces, for the far view. */
struct FartherRecord {
    const short (*corners)[3];
    unsigned int cornerCount;
    unsigned int placeCount;
    struct FacePlace places[5];
};

void sceneStart(void);
/* The far view: the camera twice as far behind the car and higher, the car drawn from its
   farther record; triangle turns it on and off. */
void sceneFarView(int on);
/* Draws the course, its start gantry and the car from behind the car; gives the quads
   drawn. */
unsigned int sceneDraw(unsigned int* ordering, const struct Car* car);

/* The car on the start line, at rest, its engine keyed on. */
void raceStart(void);
/* Drives the car by the buttons, counts the lap and draws the race; gives the quads drawn. */
unsigned int raceFrame(unsigned int* ordering, unsigned int buttons);

void soundStart(void);
void soundKeyOn(void);
void soundKeyOff(void);
void soundEngineStart(void);
void soundEngine(int speed);

/* The pad's buttons, 1 = pressed; answered is set when a pad answered. */
unsigned int padRead(int* answered);
/* The left stick's last x, 0x80 in the middle and for a digital pad. */
unsigned int padStickX(void);

/* Plays the disc's intro movie until its end or Start; gives the frames shown (0 without
   a movie on the disc). */
unsigned int moviePlay(void);

/* Finds the music file on the disc (read with ReadN) and lets CD audio into the mix. */
void cdStart(void);
/* The title tune from the CD audio track. */
void cdPlayTitleTune(void);
/* The race music streamed from the XA file; kept going by cdKeepMusic once a frame. */
void cdStartRaceMusic(void);
void cdKeepMusic(void);
void cdStop(void);

/* The best lap on the memory card: the card started, the best lap read (0 without one), a
   better one written, and the write's end looked for once a frame. */
void cardStart(void);
unsigned int cardLoadBest(void);
void cardSaveBest(unsigned int frames);
void cardKeep(void);

#define ORDERING_LENGTH 256

#endif
