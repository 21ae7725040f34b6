#pragma once
// The demo title: a small console program of ours (tests/guest/demo) with its own disc,
// so that the host has something real to run without the game's disc.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/title_frame_answers.h"
#include "core/title_module.h"

namespace qv {

class DemoTitle : public TitleModule {
public:
    // The serial its disc's boot file QVDM_000.01 gives.
    static constexpr const char* serial = "QVDM-00001";
    // Where the demo keeps its state (struct DemoState of tests/guest/demo/demo.h), and the
    // words there that point at its car and at the car's model.
    static constexpr uint32_t stateAddress = 0x80100000;
    static constexpr uint32_t carRecordWord = stateAddress + 4 * 17;
    static constexpr uint32_t carModelWord = stateAddress + 4 * 18;
    // And the words that point at the race's camera: its rotation (nine words of 1/4096, row
    // by row) and its eye in the world (three words).
    static constexpr uint32_t cameraRotationWord = stateAddress + 4 * 19;
    static constexpr uint32_t cameraEyeWord = stateAddress + 4 * 20;
    // And the word that points at the car's farther record, which the far view draws it from.
    static constexpr uint32_t carFartherWord = stateAddress + 4 * 21;
    // And the words that point at the race's start gantry and at the gantry's model
    // (demo_gantry.h), and the word that is 1 while the race is paused.
    static constexpr uint32_t gantryRecordWord = stateAddress + 4 * 22;
    static constexpr uint32_t gantryModelWord = stateAddress + 4 * 23;
    static constexpr uint32_t pausedWord = stateAddress + 4 * 24;
    // And the word that points at the race's fog (demo_fog.h).
    static constexpr uint32_t fogWord = stateAddress + 4 * 25;
    // And the word that points at the race's gate, the map cell it rewrites (demo_gate.h).
    static constexpr uint32_t gateWord = stateAddress + 4 * 26;

    const char* titleName() const override;
    bool claimsDisc(const std::string& discSerial) const override;
    std::string folder() const override;
    // The profile's "objects registry=PATH", the path within the title's folder.
    [[nodiscard]] bool readDirective(const std::vector<std::string>& words, std::string& error) override;
    std::string registryPath() const override;
    // Its texture pack beside its profile, which the build writes: the race's wall texture at
    // twice its texels (tools/demo_texture_pack.py).
    std::string texturePackFolder() const override;
    // Its film pack beside it: the intro drawn again at twice the disc's size as AV1
    // (tools/film_pack).
    std::string moviePackFolder() const override;
    // The race's camera as the demo turned and placed it for the frame; none before the race.
    bool gameCamera(const Bus& memory, WorldCameraAnswer& answer) override;
    // In the far view the car is also the transform that begins with the first corner of its
    // farther record, drawn from it (demo_farther_car.cpp); then its parts are the places of
    // the paint of the model's own faces.
    bool carParts(const Bus& memory, const CapturedTransform& transform, const CarModelAnswer& answer,
                  std::vector<TextureSample>& parts) override;
    // The race's car: the transform whose first vertex is the first corner of the car's
    // model, placed exactly where the demo turned and moved the GTE for it; and its start
    // gantry, the transform that begins with the first corner of the gantry's model.
    void carModel(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out) override;
    // The race's world: its car as body 0, at its place in the world and turned as the demo
    // draws it, with its velocity and how far round the lap it is, and the station under
    // its gantry's beam where it hangs the timing board; none before the race.
    bool worldBlock(const Bus& memory, WorldBlock& out) override;
    // The race's world for the host's world to draw (demo_world.cpp): the race's camera, the
    // car as its one body, standing on the ground by its wheels, the stage folder the
    // build writes beside the demo's profile and the map of its ground for the ground's
    // followers, with the cell the race's gate rewrites (the demo draws its ground once, so no
    // repeats); none before the race.
    bool describeWorld(const Bus& memory, TitleWorld& world) override;
    // The race's stage folder, for the advanced stage and the frame builder alike; none
    // before the race.
    bool worldStage(const Bus& memory, std::string& folder) override;
    // Its one course and the stage folder the race names for it.
    std::string courseBindings() const override;
    // The ground under and around the course, the one the race's stage folder names, with the
    // map of it as the race has it; none before the race.
    bool groundFor(const Bus& memory, GroundAnswer& out) override;
    // The race's sky as the race draws it (demo_sky.cpp), and the stage folder that goes
    // with it; none before the race.
    bool skyDome(uint32_t unused, const Bus& memory, SkyRecord& out) override;
    bool skyRecordStage(const SkyRecord& sky, std::string& stageName) override;
    std::string domeDescription() const override;
    // The halo and the disc of the sun the race paints (demo_sun.cpp) are the sun's body.
    int partOfDraw(const DrawCmd& command) override;
    int sunKindOf(const DrawCmd& command) override;
    // The race's record of its sun (demo_sun.h) and the camera it turned the sun's disc with,
    // the transform of the kept frame whose first vertex is the disc's first corner; false
    // without one. It lays no palette or effect rules down for the renderer.
    [[nodiscard]] bool sunRecord(const SunRecordView& view, SunRecord& record, SunCamera& camera,
                                 std::string& reason) override;
    std::string paletteRules() const override;
    std::string effectRules() const override;
    // The race hazes toward the far colour its fog fades the world into (demo_fog.cpp), and
    // suggests the band that fade makes, as read at the last frame's haze; none before the race.
    bool hazeColour(const Bus& memory, uint8_t& red, uint8_t& green, uint8_t& blue) override;
    bool fogBand(TitleFogBand& band) override;
    // The race's HUD on the frames the engine draws (demo_hud.cpp): its lap, the lap's time,
    // the best lap and the speed, read from the race's state, drawn as a segment readout
    // where the race prints them; none before the race.
    // The race's words in its font are the draws it marks as its own HUD.
    bool hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>& draws, const std::vector<uint8_t>* newest,
                     HudRead& read) override;
    bool hudNumbers(const HudDraw& draw, HudCanvas& canvas) override;
    bool ownsHudRecord(const uint8_t* bytes, std::size_t size) const override;
    std::string hudStatus() const override;
    std::string hudStateName(const uint8_t* bytes, std::size_t size) const override;
    std::string hudReadName(const HudRead& read) const override;

private:
    // The map of the ground the race's course was laid out on, one word a cell: the demo keeps
    // only its gate's cell in its console memory, so its module holds the map its ground folder
    // ships, read once, by whichever of the world's and the renderer's threads asks first;
    // empty when it does not read.
    const std::vector<uint16_t>& groundMap();

    std::string modelRegistry;
    // The band of the race's fog as the last haze read it, asked for by the renderers' and the
    // frame builder's threads.
    std::mutex fogMutex;
    std::optional<TitleFogBand> lastFog;
    std::once_flag groundMapRead;
    std::vector<uint16_t> groundMapWords;
};

} // namespace qv
