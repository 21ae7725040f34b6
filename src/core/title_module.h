#pragma once
// The one interface through which the host asks about, and changes, the game of the
// title it runs. Every operation's default means "the title says nothing"; a module
// overrides what it can answer. The order of the operations is fixed: operation N is the
// N-th entry of the dispatch table, the destructor first.

#include "core/caption_band.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class Bus;
struct CameraRebuild;
struct CapturedTransform;
struct CaptureRecord;
struct CarModelAnswer;
struct DrawCmd;
class GameEdit;
struct WorldCameraAnswer;
struct GroundAnswer;
class HudCanvas;
struct HudDraw;
struct HudRead;
struct HudView;
struct SkyRecord;
struct StageFolder;
struct SunCamera;
struct SunRecord;
struct SunRecordView;
struct TextureSample;
struct TitleDepthCue;
struct TitleFogBand;
struct TitleLight;
struct TitleMemory;
struct TitleWorld;
struct WorldBlock;
struct VramRect;

// Reads one file of the disc by its path into bytes; false when it cannot.
using DiscFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;

struct DiscRequest {
    enum Kind : uint8_t { nothing = 0, asksForDisc = 1, changing = 2 };
    uint8_t kind = nothing;
    std::string text;
};

// A video-memory area whose uploads the frame builder remembers for paletteFor.
struct PaletteArea {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t secondX = 0;
    uint16_t secondY = 0;
};

// The camera mode handed to changeGame, whether the title drew in its last frame, whether
// the mode's word is one this build knows, and the frame.
struct CameraAsk {
    uint8_t mode = 0;
    bool drewLastFrame = false;
    bool known = true;
    uint64_t frame = 0;
};

class TitleModule {
public:
    virtual ~TitleModule();
    virtual const char* titleName() const;
    virtual bool claimsDisc(const std::string& serial) const;
    virtual std::string folder() const;
    virtual std::string releaseName(const std::string& serial, const DiscFileReader& readFile, std::string& note);
    virtual DiscRequest discRequest(const Bus& memory, uint32_t request);
    [[nodiscard]] virtual bool readDirective(const std::vector<std::string>& words, std::string& error);
    virtual bool paletteFor(const DrawCmd& command, int& x, int& y);
    virtual std::vector<PaletteArea> worldRegions() const;
    virtual bool fogBand(TitleFogBand& band);
    // The depth cue the title's world falls back to when the title stops programming its
    // own, asked once when a renderer is made; false: the title gives none.
    virtual bool defaultDepthCue(TitleDepthCue& cue);
    virtual bool hazeColour(const Bus& memory, uint8_t& red, uint8_t& green, uint8_t& blue);
    virtual int partOfDraw(const DrawCmd& command);
    virtual int routineKindAt(uint32_t codeAddress) const;
    // Whether the title draws a scene part the parts table does not class as short-lived as
    // one of its own hits, fire and breaks; by default none.
    virtual bool isEffectPart(int part) const;
    virtual double spareNumberA() const;
    virtual double spareNumberB() const;
    // The scene part of a captured vertex by the PC of the GTE command that made it; 0 none.
    virtual int partOfVertex(uint32_t codeAddress) const;
    // Whether the title assigns the part draw by draw through partOfDraw this frame.
    virtual bool partsByDraw(int part) const;
    // The PC whose captured vertex anchors the part's depth; 0 none.
    virtual uint32_t partAnchorPc(int part) const;
    virtual int partOfRecord(uint32_t vertexPc, uint32_t index) const;
    // The sun kind of a draw: 1 the sun's body, 2 a lens flare, 3 the glare, 4 a further
    // kind the frame builder counts, 0 none.
    virtual int sunKindOf(const DrawCmd& command);
    // The title's record of its sun and the camera it was drawn with this frame.
    [[nodiscard]] virtual bool sunRecord(const SunRecordView& view, SunRecord& record, SunCamera& camera,
                                         std::string& reason);
    // The title's pose of a transform the capture records (and of the car camera it
    // rebuilds): the game's camera, with whether the title vouches for it as its own; false,
    // the answer left as it was, when it reads none.
    virtual bool gameCamera(const Bus& memory, WorldCameraAnswer& answer);
    virtual bool readCamera(const Bus& memory, CameraRebuild& out, uint32_t request);
    virtual bool describeWorld(const Bus& memory, TitleWorld& world);
    [[nodiscard]] virtual bool worldOverlay(const std::vector<DrawCmd>& commands, const std::vector<uint8_t>* hudState,
                                            std::vector<uint8_t>& marks, std::string& reason);
    virtual bool keepsWorldOverlay() const;
    // The object the capture's new transform draws (core/title_object.h); by default none.
    virtual void carModel(const Bus& memory, const CapturedTransform& transform, CarModelAnswer& out);
    // The list kept with a new object's record: where its own model's faces sampled video
    // memory when it was drawn from a farther record. The caller empties it when false.
    virtual bool carParts(const Bus& memory, const CapturedTransform& transform, const CarModelAnswer& answer,
                          std::vector<TextureSample>& parts);
    virtual bool primitiveColourOp(uint32_t gteCommand, float& first, float& second);
    // Readings the capture keeps with a frame, asked at its first transform; false (the
    // default) leaves the record as it was and empties the list.
    virtual bool captureFlagA(const Bus& memory, CaptureRecord& record);
    virtual std::string registryPath() const;
    virtual std::string texturePackFolder() const;
    virtual std::string moviePackFolder() const;
    virtual bool worldStage(const Bus& memory, std::string& folder);
    virtual bool skyRecordStage(const SkyRecord& sky, std::string& stageName);
    virtual bool skyDome(uint32_t unused, const Bus& memory, SkyRecord& out);
    virtual bool courseLight(const Bus& memory, TitleLight& out);
    virtual bool groundFor(const Bus& memory, GroundAnswer& out);
    virtual bool holdsGround(const StageFolder* stage, uint64_t frame);
    virtual bool captureFlagB(const Bus& memory, CaptureRecord& record);
    virtual bool captureList(const Bus& memory, std::vector<uint32_t>& out);
    virtual std::string paletteRules() const;
    virtual std::string effectRules() const;
    virtual std::string domeDescription() const;
    virtual std::string courseBindings() const;
    // Whether the frame's race HUD is the recreated one: the read takes the HUD state, or the
    // reason, and one mark per draw of the frame that is the title's own HUD; `newest` is the
    // newest state the host keeps (null when none).
    virtual bool hudReplaced(const TitleMemory& memory, const std::vector<DrawCmd>& draws,
                             const std::vector<uint8_t>* newest, HudRead& read);
    virtual bool hudNumbers(const HudDraw& draw, HudCanvas& canvas);
    virtual bool ownsHudRecord(const uint8_t* bytes, std::size_t size) const;
    virtual std::string hudStatus() const;
    virtual std::string hudStateName(const uint8_t* bytes, std::size_t size) const;
    // The title's words on a HUD read or caption the HUD report shows; by default the read's
    // state name, nothing for a caption.
    virtual std::string describeHudView(const HudView& view) const;
    virtual std::string hudReadName(const HudRead& read) const;
    // The bands of the display where the title shows text as pictures, read from its memory
    // once a frame; none by default.
    virtual std::vector<CaptionBand> captionBands(const TitleMemory& memory) const;
    virtual bool hasCaptionWords(uint64_t captionKey) const;
    virtual bool debugCommand(const std::string& arguments, std::string& output);
    virtual void changeGame(const CameraAsk& ask, GameEdit& edit);
    virtual void editForModifiers(const std::vector<std::string>& modifiers, GameEdit& edit);
    // The title's fixed view, when it has one: fills the five numbers and answers true;
    // false leaves them as they were handed in.
    virtual bool fixedView(std::array<float, 5>& view);
    // Where in video memory the title's pictures may lie while the display starts at x, y.
    virtual void titlePictureRects(std::vector<VramRect>& rects, uint32_t displayX, uint32_t displayY);
    // Whether the picture whose silhouette hash is given is one of the title's.
    virtual bool acceptsTitlePicture(uint64_t hash);
    // The title's world block of the frame (core/world_block.h), asked by the capture
    // at the frame's first transform; false when the title writes none (the default).
    virtual bool worldBlock(const Bus& memory, WorldBlock& out);
};

} // namespace qv
