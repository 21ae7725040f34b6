#pragma once
// The module of the title Quillore: what the profile's module lines say about the game's
// memory, and the answers the host asks of the title through TitleModule. The object is
// declared here so that the files of its larger operations and the tests reach its records.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/car_lamps.h"
#include "core/course_bindings.h"
#include "core/course_map.h"
#include "core/hud_font.h"
#include "core/hud_state.h"
#include "core/quillore_records.h"
#include "core/title_module.h"
#include "core/title_modules.h"
#include "core/world_step_state.h"

namespace qv {

class QuilloreModule final : public TitleModule {
public:
    static constexpr const char* serial = "KVQD-58213";
    static constexpr const char* defaultFolder = "title/KVQD-58213";

    // The module folder holds the profile, the HUD fonts and the stage folders; the
    // registered module uses the title's own folder.
    explicit QuilloreModule(std::string moduleFolder = defaultFolder);
    QuilloreModule(const QuilloreModule&) = delete;
    QuilloreModule& operator=(const QuilloreModule&) = delete;

    const char* titleName() const override;
    bool claimsDisc(const std::string& discSerial) const override;
    std::string folder() const override;
    [[nodiscard]] bool readDirective(const std::vector<std::string>& words, std::string& error) override;
    int routineKindAt(uint32_t codeAddress) const override;
    int partOfVertex(uint32_t codeAddress) const override;
    [[nodiscard]] bool sunRecord(const SunRecordView& view, SunRecord& record, SunCamera& camera,
                                 std::string& reason) override;
    bool gameCamera(const Bus& memory, WorldCameraAnswer& answer) override;
    void carModel(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out) override;
    bool keepsWorldOverlay() const override;
    bool primitiveColourOp(uint32_t gteCommand, float& first, float& second) override;
    std::string registryPath() const override;
    bool worldStage(const Bus& memory, std::string& folder) override;
    bool skyDome(uint32_t unused, const Bus& memory, SkyRecord& out) override;
    bool courseLight(const Bus& memory, TitleLight& out) override;
    std::string paletteRules() const override;
    std::string effectRules() const override;
    std::string domeDescription() const override;
    std::string courseBindings() const override;
    bool debugCommand(const std::string& arguments, std::string& output) override;
    [[nodiscard]] bool worldOverlay(const std::vector<DrawCmd>& commands, const std::vector<uint8_t>* hudState,
                                    std::vector<uint8_t>& marks, std::string& reason) override;
    bool hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>& draws, const std::vector<uint8_t>* newest,
                     HudRead& read) override;
    bool hudNumbers(const HudDraw& draw, HudCanvas& canvas) override;
    bool ownsHudRecord(const uint8_t* bytes, std::size_t size) const override;
    std::string hudStatus() const override;
    std::string hudStateName(const uint8_t* bytes, std::size_t size) const override;
    std::string hudReadName(const HudRead& read) const override;

    // The HUD state read from the title's memory once every check of hudReplaced passed.
    HudState readHudNumbers(const TitleMemory& memory, uint32_t car, int32_t raceMode, uint32_t elements) const;
    // The car's speed word in miles per hour, at least 0.
    int32_t milesPerHour(uint16_t speed) const;
    // The course map of the stage folder of that name, read at its first request and kept;
    // null for an empty name or a map without points.
    const CourseMap* courseMap(const std::string& mapName);

    // Reads the stage folders' runtime files, once in the module's life.
    void readCourseBindings() const;
    // The first usable stage folder whose statements all hold in the game's memory.
    bool matchCourseBinding(const Bus& console, std::string& path) const;

    std::vector<RoutineEntry> routines;
    // One bit per GTE command code.
    uint64_t gteCommands = 0;
    SkySource sky;
    WorldCut cut;
    uint32_t sunLights = 0;
    GameCameraSource camera;
    std::string modelRegistry;
    CameraRig rig;
    WorldState worldState;
    CarPose worldCar;
    RaceSource race;
    ScreensSource screens;
    IntroSource intro;
    HudSource hud;
    HudModeTable hudModes;
    HudSections hudSections;
    HudMap hudMap;
    HudFont figuresFont;
    HudFont wordsFont;
    HudFont lcdFont;
    WorldOverlaySource overlay;
    LampsSource lamps;
    WorldLightSource worldLight;
    FogSource fog;
    ReplaySource replay;
    FlybySource flyby;
    MirrorSource mirror;
    CourseObjectsSource courseObjects;
    CourseEffectsSource courseEffects;
    FigureSource figure;
    CarsSource cars;

    // The world of a game step: its cameras, cars and figures, mirror, lamps and glows.
    bool readCamera(const Bus& memory, CameraRebuild& out, uint32_t request) override;
    bool describeWorld(const Bus& memory, TitleWorld& world) override;
    void buildWorld(const Bus& console, TitleWorld& world);
    void failWorld(const Bus& console, TitleWorld& world, std::string reason);
    void listCarModels(const Bus& console, std::vector<uint64_t>& keys, std::vector<std::string>& names) const;
    bool replayTableComplete() const;
    std::string carView(const Bus& console, const uint8_t* carRecord, WorldCamera& camera, CarViewAnswer& answer);
    std::string replayCamera(const Bus& console, const uint8_t* carRecord, WorldCamera& camera,
                             int32_t& cameraId) const;
    int32_t rollDivisor(const Bus& console, const uint8_t* carRecord) const;
    std::string carModelName(const Bus& console, uint16_t slotHalfword) const;
    bool carPose(const uint8_t* carRecord, const uint8_t (&frontWheels)[6], uint8_t rearAxis, WorldBody& body,
                 Vector3& position) const;
    void carLight(const Bus& console, const uint8_t* carRecord, CourseLightBlock& block, uint16_t& headSwitch) const;
    bool carGround(const uint8_t* carRecord, WorldBody& body) const;
    std::string addFigures(const Bus& console, std::vector<WorldBody>& bodies) const;
    bool rearViewMirror(const Bus& console, bool racing, double mirrorPitch, std::vector<TitleInset>& views,
                        int32_t& mode) const;
    void mirrorLamps(const Bus& console, TitleWorld& world, int32_t mode, uint32_t carCount);
    void relightMirrorLamps(const Bus& console, const MirrorLampEntry& entry, BodyControls& lamps) const;
    // False, the list untouched, when the lamp record does not read.
    bool carLamps(const Bus& console, int16_t lampIndex, uint16_t headSwitch, BodyControls& list,
                  bool mirrorView) const;
    void carEffects(const Bus& console, uint32_t slotDescription, int32_t lampIndex, uint64_t carId, bool mirrorView,
                    uint32_t views, TitleWorld& world) const;
    // The course's objects as bodies, with their effects' glows, and notes on the kinds not drawn.
    void addCourseObjects(const Bus& console, TitleWorld& world) const;
    // position in course units; hasBody: the object's own body (id index + 300) is in the world.
    void addCourseEffects(const Bus& console, uint32_t index, const uint8_t* objectRecord, const uint8_t* stateRecord,
                          uint16_t row, uint32_t tableAddress, const Vector3& position,
                          const std::array<float, 9>& rotation, bool hasBody, TitleWorld& world) const;
    void addCourseFirework(const Bus& console, const uint8_t* stateRecord, int32_t recordIndex, bool paused,
                           EffectContext& context, TitleWorld& world) const;
    // The vapour trail, ribbon, searchlight or sweeping beams of the object's effect code.
    void addCourseTrail(const Bus& console, const uint8_t* objectRecord, const uint8_t* stateRecord, uint16_t row,
                        int32_t variety, EffectContext& context, TitleWorld& world) const;
    // The effects are configured: the object walk hands them every active object.
    bool courseEffectsGiven() const;
    WorldStepState worldStep;

private:
    // The readers of the module's lines, each given the line's words and the error text.
    void readObjects(const std::vector<std::string>& words, std::string& error);
    void readCars(const std::vector<std::string>& words, std::string& error);
    void readWorldObjects(const std::vector<std::string>& words, std::string& error);
    void readWorldEffects(const std::vector<std::string>& words, std::string& error);
    void readWorldFigure(const std::vector<std::string>& words, std::string& error);
    void readWorldState(const std::vector<std::string>& words, std::string& error);
    void readWorldFog(const std::vector<std::string>& words, std::string& error);
    void readWorldOverlay(const std::vector<std::string>& words, std::string& error);
    void readRace(const std::vector<std::string>& words, std::string& error);
    void readHud(const std::vector<std::string>& words, std::string& error);
    void readHudMode(const std::vector<std::string>& words, std::string& error);
    void readHudSection(const std::vector<std::string>& words, std::string& error);
    void readHudMap(const std::vector<std::string>& words, std::string& error);
    void readHudFonts(const std::vector<std::string>& words, std::string& error);
    void readWorldLight(const std::vector<std::string>& words, std::string& error);
    void readWorldLamps(const std::vector<std::string>& words, std::string& error);
    void readSky(const std::vector<std::string>& words, std::string& error);
    void readSun(const std::vector<std::string>& words, std::string& error);
    void readLight(const std::vector<std::string>& words, std::string& error);
    void readWorld(const std::vector<std::string>& words, std::string& error);
    void readWorldCut(const std::vector<std::string>& words, std::string& error);
    void readCameraSource(const std::vector<std::string>& words, std::string& error);
    void readCameraRig(const std::vector<std::string>& words, std::string& error);
    void readCameraEyes(const std::vector<std::string>& words, std::string& error);
    void readWorldCar(const std::vector<std::string>& words, std::string& error);
    void readWorldFlyby(const std::vector<std::string>& words, std::string& error);
    void readWorldIntro(const std::vector<std::string>& words, std::string& error);
    void readWorldMirror(const std::vector<std::string>& words, std::string& error);
    void readWorldReplay(const std::vector<std::string>& words, std::string& error);
    void readScreens(const std::vector<std::string>& words, std::string& error);
    // The routine-table entries whose scene part is in the group.
    uint32_t routinesOfGroup(uint8_t group) const;

    std::string moduleFolder;
    // Read at the first question, also from the const report.
    mutable CourseBindings bindings;
    // Every map name asked for, also those whose file was missing (an empty map).
    std::map<std::string, CourseMap> courseMaps;
};

// Adds the title's single module to the titles once (a second call adds nothing).
void registerTitleModule(TitleModules& titles);

} // namespace qv
