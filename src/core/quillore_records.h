#pragma once
// What Quillore's profile lines tell its module: where the game keeps its numbers, cars,
// course objects, sky and camera, and how its screens, cameras and replays are laid out.
// Addresses are the game's own; offsets lie within one of its records.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/world_math.h"

namespace qv {

class Bus;
struct CameraRebuild;
struct ChaseEasing;

// Screens named by group and entry, each as group * 65536 + entry.
using ScreenList = std::vector<uint32_t>;

struct RoutineEntry {
    uint8_t part = 0;
    uint32_t start = 0;
    // Excluded.
    uint32_t end = 0;
};

struct SkySource {
    uint32_t dome = 0;
    uint32_t fade = 0;
    float metresPerUnit = 0.0f;
};

struct WorldCut {
    double move = 0.0;
    double turn = 0.0;
};

struct GameCameraSource {
    uint32_t rotation = 0;
    uint32_t position = 0;
    double positionOffset[3] = {};
    double positionScale = 1.0;

    // A position of the game's in world units.
    Vector3 toWorld(const Vector3& p) const
    {
        return {(p[0] - positionOffset[0]) / positionScale, (p[1] - positionOffset[1]) / positionScale,
                (p[2] - positionOffset[2]) / positionScale};
    }
};

struct CameraEyes {
    double chase[3] = {};
    double car[3] = {};
    int32_t crawlBelow = 0;
    int32_t chaseCrawl = 0;
    int32_t carCrawl = 0;
    bool given = false;
};

struct CameraRig {
    uint32_t car = 0;
    uint32_t viewOffset = 0;
    uint32_t viewBit = 0;
    uint32_t pitch = 0;
    uint32_t yaw = 0;
    uint32_t roll = 0;
    uint32_t bodyPitch = 0;
    uint32_t bodyRoll = 0;
    uint32_t rollShake = 0;
    uint32_t wheels = 0;
    uint32_t wheelbase = 0;
    uint32_t track = 0;
    uint32_t rollDiv = 0;
    uint32_t angles = 0;
    uint32_t atan = 0;
    uint32_t place = 0;
    uint32_t chaseRoll = 0;
    uint32_t crawl = 0;
    uint32_t eyeLessX = 0;
    uint32_t eyeLessZ = 0;
    CameraEyes eyes;

    // Rebuilds the car's chase view or own view from the car record when the game's words
    // prove that the game's camera is that view; otherwise tells why in out.reason. The eye
    // (the game's units) is the rebuilt one, or the computed chase eye when not rebuilt.
    void rebuild(const uint8_t* carRecord, const int32_t gameAngles[3], const std::array<float, 9>& gameRotation,
                 const int32_t gameEye[3], const AtanTable& table, int32_t rollDivisor, ChaseEasing& easing,
                 CameraRebuild& out, Vector3& eye) const;
    // The car's own view is on.
    bool ownView(const uint8_t* carRecord) const;
    // The eye's height replaced while the car crawls.
    Vector3 eyeOf(const uint8_t* carRecord, const double (&base)[3], int32_t crawlDrop) const;
};

struct WorldState {
    uint32_t tick = 0;
    uint32_t carCamera = 0;
    float lensH = 0.0f;
    float lensCx = 0.0f;
    float lensCy = 0.0f;
    uint32_t canvasWidth = 0;
    uint32_t canvasHeight = 0;
};

struct CarPose {
    uint32_t place = 0;
    uint32_t offset = 0;
    uint32_t body = 0;
    uint32_t pitch = 0;
    uint32_t yaw = 0;
    uint32_t roll = 0;
    uint32_t bodyPitch = 0;
    uint32_t bodyRoll = 0;
    uint32_t steer = 0;
    uint32_t spin = 0;
    uint32_t rearAxis = 0;
    uint32_t pairClut = 0;
    uint32_t heights = 0;
    uint32_t road = 0;
    uint32_t air = 0;
    uint32_t wheelbase = 0;
    uint32_t track = 0;
    uint32_t sprungPitch = 0;
    uint32_t sprungRoll = 0;
    // The body's, the rear's, the front left's and the front right's.
    std::string nodes[4];
};

struct RaceSource {
    uint32_t state = 0;
    uint32_t racing = 0;
    uint32_t lap = 0;
    uint32_t lapMs = 0;
    uint32_t bestMs = 0;
    // Race states, one bit each.
    uint32_t worldSet = 0;
    uint32_t hudSet = 0;
};

struct ScreensSource {
    uint32_t group = 0;
    uint32_t entry = 0;
    ScreenList world;
    ScreenList hud;
    ScreenList course;
};

struct IntroSource {
    uint32_t step = 0;
    uint32_t from = 0;
    uint32_t steps = 0;
    ScreenList screens;
};

struct HudSource {
    uint32_t speed = 0;
    uint32_t gear = 0;
    uint32_t rpm = 0;
    uint32_t place = 0;
    uint32_t laps = 0;
    uint32_t timeLimit = 0;
    uint32_t podiumTable = 0;
    uint32_t podiumIndex = 0;
    uint32_t clock = 0;
    uint32_t modeAddress = 0;
    uint32_t modeValue = 0;
    float mphPerUnit = 0.0f;
};

struct HudSections {
    uint32_t index = 0;
    uint32_t times = 0;
    uint32_t records = 0;
    uint32_t countdown = 0;
    uint32_t crossed = 0;
    uint32_t crossedTime = 0;
    uint32_t crossedRecord = 0;
};

struct HudMap {
    uint32_t dotOffset = 0;
    uint32_t dotMask = 0;
    uint32_t positionOffsets[2] = {};
};

struct OverlayPage {
    bool given = false;
    uint16_t x = 0;
    uint16_t y = 0;
};

struct WorldOverlaySource {
    bool named = false;
    OverlayPage hudPage;
    OverlayPage keptPage;
    OverlayPage cardPage;
    bool fades = false;
};

struct LampsSource {
    uint32_t state = 0;
    uint32_t record = 0;
    uint32_t index = 0;
    uint32_t indexBase = 0;
    uint32_t tail = 0;
    uint32_t brake = 0;
    uint32_t night = 0;
    uint32_t flare = 0;
    uint32_t ring = 0;
    uint32_t jet[3] = {};
    uint32_t glow = 0;
    uint32_t mirror = 0;
    bool jetGiven = false;
    bool glowGiven = false;
};

struct WorldLightSource {
    uint32_t zones = 0;
    uint32_t zoneTable = 0;
    uint32_t zoneCount = 0;
    uint32_t courseEnd = 0;
    uint32_t sections = 0;
    uint32_t levels = 0;
    uint32_t levelRow = 0;
    uint32_t track = 0;
    uint32_t across = 0;
    uint32_t along = 0;
    uint32_t squares = 0;
    uint32_t op = 0;
};

struct FogSource {
    uint32_t far[3] = {};
    int32_t near = 0;
    int32_t nearH = 0;
};

struct ReplaySource {
    uint32_t table = 0;
    uint32_t courseEnd = 0;
    uint32_t track = 0;
    uint32_t record = 0;
    uint32_t kind = 0;
    uint32_t section = 0;
    uint32_t lens = 0;
    uint32_t zoom = 0xFFFFFFFF;
    uint32_t distance = 0;
};

struct FlybySource {
    uint32_t mode = 0;
    uint32_t modes = 0;
    uint32_t figures = 0;
    uint32_t lens = 0;
    uint32_t shot = 0;
    ScreenList screens;
};

struct MirrorSource {
    uint32_t on = 0;
    uint32_t may = 0;
    uint32_t off = 0;
    uint32_t mode = 0;
    uint32_t slide = 0;
    uint32_t turn = 0x800;
    float scale = 1.0f;
    float lens[3] = {};
    float view[4] = {};
    float backing[4] = {};
    uint8_t colour[3] = {};
};

struct CourseObjectsSource {
    uint32_t count = 0;
    uint32_t records = 0;
    uint32_t states = 0;
    uint32_t table = 0;
    uint32_t frames[2] = {};
    uint32_t row = 0;
    uint32_t lit = 0;
    uint32_t light = 0;
    uint32_t colours = 0;
    uint32_t scene[3] = {};
};

struct CourseEffectsSource {
    uint32_t trail = 0;
    uint32_t ribbon = 0;
    uint32_t sprites[3] = {};
    uint32_t frame = 0;
    uint32_t shift = 0;
    uint32_t paused = 0;
    uint32_t sections[3] = {};
    uint32_t fireworks = 0;
    uint32_t fireworksWhen[3] = {};
    uint32_t jet[2] = {};
    uint32_t carHalo = 0;
    uint32_t carKind = 0;
    uint32_t carModes[2] = {};
};

struct FigureSource {
    uint32_t places = 0;
    uint32_t course = 0;
    uint32_t record = 0;
    uint32_t model = 0;
    uint32_t modeAddress = 0;
    uint32_t modeValue = 0;
    uint32_t secondOffset = 0;
    uint32_t secondAddress = 0;
    uint32_t whenTable = 0;
    uint32_t whenRow = 0;
    uint32_t whenValue = 0;
};

struct CarsSource {
    uint32_t list = 0;
    uint32_t count = 0;
    uint32_t slots = 0;
    uint32_t loader = 0;
    uint32_t pos = 0;
    uint32_t plus = 0;
    uint32_t slot = 0;
    uint32_t present = 0;
    uint32_t model = 0;
    uint32_t select = 0;
    uint32_t paint = 0;
    uint32_t bodies = 0;
    uint32_t kept = 0;
    int32_t near = 4096;
};

// The car at index i of the list when present: its record's address.
bool presentCar(const Bus& console, const CarsSource& cars, uint32_t i, uint32_t& address);
// The slot description of a slot halfword: the RAM pointer for slots 0..63.
bool slotDescription(const Bus& console, const CarsSource& cars, uint16_t slotHalfword, uint32_t& description);

// Race mode to the bits of the HUD elements shown in it.
using HudModeTable = std::map<int32_t, uint32_t>;

} // namespace qv
