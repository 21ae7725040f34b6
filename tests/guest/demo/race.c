/* The race: the car driven round the ring with the pad (cross or up to go, square or down
   to brake, left and right or the left stick to steer), the laps counted stretch by
   stretch, the lap's time, the best lap and the speed shown at the top, and the engine's
   note on the sound unit following the speed. Times are counted in frames and shown
   without a division. */
#include "demo.h"

#define FIXED_ONE 4096
#define TOP_SPEED (32 << 8)
#define ACCELERATION 48
#define DRAG 12
#define BRAKING 96
/* Full lock turns the car on a circle of about the course's middle. */
#define FULL_LOCK 94
#define STICK_DEAD_ZONE 16
#define WALL_MARGIN 24
#define WALL_TURN 160

static struct Car car;
static int stretch;
/* Stretches passed forward this lap, less those passed backward. */
static int progress;
static unsigned int lapFrames;
static struct Gate gate;

void raceStart(void)
{
    car.x = ringX(0, COURSE_MIDDLE) << 4;
    car.z = ringZ(0, COURSE_MIDDLE) << 4;
    car.cosine = FIXED_ONE;
    car.sine = 0;
    car.speed = 0;
    car.steer = 0;
    stretch = 0;
    progress = 0;
    lapFrames = 0;
    gate.cell = GATE_CELL;
    gate.kind = GATE_SHUT;
    STATE->carRecord = (unsigned int)&car;
    STATE->gate = (unsigned int)&gate;
    soundEngineStart();
}

/* Turns the heading by step, in sines of 1/4096, keeping the pair's length. */
static void turn(int step)
{
    car.sine += (car.cosine * step) >> 12;
    car.cosine -= (car.sine * step) >> 12;
}

/* Left is negative; the stick steers in proportion, the buttons at full lock. */
static int steering(unsigned int buttons)
{
    const int stick = (int)padStickX() - 128;
    if (buttons & buttonLeft)
        return -FULL_LOCK;
    if (buttons & buttonRight)
        return FULL_LOCK;
    if (stick > -STICK_DEAD_ZONE && stick < STICK_DEAD_ZONE)
        return 0;
    return stick * FULL_LOCK >> 7;
}

static void drive(unsigned int buttons)
{
    int x, z, radius2;
    const int inner = COURSE_INNER + WALL_MARGIN, outer = COURSE_OUTER - WALL_MARGIN;
    if (buttons & (buttonCross | buttonUp))
        car.speed = car.speed + ACCELERATION > TOP_SPEED ? TOP_SPEED : car.speed + ACCELERATION;
    else
        car.speed = car.speed > DRAG ? car.speed - DRAG : 0;
    if (buttons & (buttonSquare | buttonDown))
        car.speed = car.speed > BRAKING ? car.speed - BRAKING : 0;
    car.steer = steering(buttons);
    turn(car.speed * car.steer >> 12);
    x = car.x + (car.sine * car.speed >> 16);
    z = car.z + (car.cosine * car.speed >> 16);
    radius2 = (x >> 4) * (x >> 4) + (z >> 4) * (z >> 4);
    if (radius2 > outer * outer || radius2 < inner * inner) {
        /* Against a wall: slowed, and the nose turned along it, away from the wall. */
        const int nearing = car.cosine * (x >> 4) - car.sine * (z >> 4);
        const int away = (nearing > 0) == (radius2 > outer * outer) ? -WALL_TURN : WALL_TURN;
        car.speed -= car.speed >> 2;
        turn(away);
        return;
    }
    car.x = x;
    car.z = z;
}

/* The stretch the car is on, from the side of each end's line it is. */
static void followCourse(void)
{
    const int x = car.x >> 4, z = car.z >> 4;
    const int next = stretch + 1 == COURSE_POINTS ? 0 : stretch + 1;
    if (ringX(next, FIXED_ONE) * z - ringZ(next, FIXED_ONE) * x >= 0) {
        stretch = next;
        ++progress;
    } else if (ringX(stretch, FIXED_ONE) * z - ringZ(stretch, FIXED_ONE) * x < 0) {
        stretch = stretch == 0 ? COURSE_POINTS - 1 : stretch - 1;
        --progress;
    }
}

static void drawHud(unsigned int* ordering)
{
    char line[16], *at;
    at = putNumber(line + 4, STATE->laps + 1, 1);
    *at = 0;
    line[0] = 'L', line[1] = 'A', line[2] = 'P', line[3] = ' ';
    textDraw(ordering, 8, 8, 2, 0x808080, line);
    *putTime(line, lapFrames) = 0;
    textDraw(ordering, 200, 8, 2, 0x808080, line);
    if (STATE->bestLap) {
        *putTime(line, STATE->bestLap) = 0;
        textDraw(ordering, 200, 28, 1, 0x80C0C0, "BEST");
        textDraw(ordering, 230, 28, 1, 0x80C0C0, line);
    }
    *putNumber(line, (unsigned int)car.speed >> 6, 3) = 0;
    textDraw(ordering, 8, 216, 2, 0x40A0A0, line);
}

unsigned int raceFrame(unsigned int* ordering, unsigned int buttons)
{
    unsigned int drawn;
    drive(buttons);
    followCourse();
    ++lapFrames;
    if (progress == COURSE_POINTS) {
        progress = 0;
        STATE->laps = STATE->laps + 1;
        STATE->lastLap = lapFrames;
        if (STATE->bestLap == 0 || lapFrames < STATE->bestLap) {
            STATE->bestLap = lapFrames;
            cardSaveBest(lapFrames);
        }
        bios_printf("lap %d: %d frames\n", STATE->laps, lapFrames);
        lapFrames = 0;
    }
    /* The gate opens as the car moves off, and stays open. */
    if (car.speed > 0)
        gate.kind = GATE_OPEN;
    soundEngine(car.speed);
    STATE->speed = (unsigned int)car.speed;
    STATE->lapFrames = lapFrames;
    STATE->stretch = (unsigned int)stretch;
    drawn = sceneDraw(ordering, &car);
    drawHud(ordering);
    return drawn;
}
