#pragma once

// A picture backend: the console renderers and the two Direct3D backends. The renderer set
// makes them, starts one lazily when it is chosen, and reaches them only through this.

#include "core/title_profile.h"
#include "render/present_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

namespace plat {
class Window;
namespace gfx {
class DeviceWaitStop;
}
} // namespace plat

struct FrameInput;
class ModelCatalogue;
class ModelPackageViews;
struct ModelPackage;
struct ReportedModel;
struct StageFrame;

using ModelPackageList = std::vector<std::shared_ptr<const ModelPackage>>;

class IRenderer {
public:
    virtual ~IRenderer() = default;

    // "classic", "canvas", "d3d11" or "d3d12".
    virtual const char* name() const = 0;
    // Opens the device on the window; false with a reason when it cannot.
    [[nodiscard]] virtual bool start(plat::Window* window, std::string& reason) = 0;
    // Lets the device go at the program's end.
    virtual void stop() = 0;
    // The Direct3D backends draw the modern scene, so the console's draw commands are captured.
    virtual bool drawsScene() const = 0;

    virtual void takeFrame(const FrameInput& frame) = 0;
    virtual void flush() = 0;
    // After this the renderer holds nothing of the console machine from its last frame.
    virtual void forgetFrame() = 0;
    virtual void present(const PresentAsk& ask) = 0;
    // Draws the next frame ahead of its present; true when a drawn frame is waiting.
    virtual bool prerender(const PresentAsk& ask) = 0;
    virtual bool waitForRoom(double milliseconds) = 0;
    virtual bool waitForGpu(double milliseconds) = 0;
    virtual void setLowLatency(bool on) = 0;
    virtual bool waitLowLatency(double milliseconds) = 0;
    virtual void markLowLatencyFrame() = 0;
    virtual PresentCaps presentCaps() const = 0;
    virtual PresentStats presentStats() const = 0;
    // Presents queued and not shown yet; -1 when the renderer cannot tell.
    virtual int32_t queuedPresents() const = 0;

    virtual void setModernWorld(bool on) = 0;
    virtual void setAdvancedStage(bool on) = 0;
    // The title profile's rules for the game's 2D draws on a widened picture, and how many
    // pictures of earlier frames the title's sprites read; a renderer that uses neither
    // keeps nothing.
    virtual void takeTitleRules(const std::vector<TitleProfile::AnchorRule>& anchors, uint32_t feedbackPictures)
    {
        static_cast<void>(anchors);
        static_cast<void>(feedbackPictures);
    }
    // Packages new to the renderer, and packages whose loading has finished; both are
    // uploaded over the following frames. Null entries are skipped.
    virtual void addModels(const ModelPackageList& packages) = 0;
    virtual void takeModels(const ModelPackageList& packages) = 0;
    // The title's model registry over the model packages, which a renderer that draws the
    // title's objects as models places them through; lent until another or none is lent,
    // and the lender keeps it alive until then. A renderer that draws no models keeps none.
    virtual void lendCatalogue(ModelCatalogue* catalogue) { static_cast<void>(catalogue); }
    // Who lends the models of the packages the renderer is handed, lent as the catalogue is;
    // a renderer that copies no package ahead of its frames keeps none.
    virtual void lendPackageViews(const ModelPackageViews* views) { static_cast<void>(views); }
    // The run's stop, which the waits for the device's work ask: once the run is stopping,
    // a frame still waiting for room on the device is given up. None (the default) waits.
    virtual void lendWaitStop(plat::gfx::DeviceWaitStop* stop) { static_cast<void>(stop); }
    // The renderer becomes, or stops being, the current one.
    virtual void show() = 0;
    virtual void hide() = 0;

    // Whether the renderer is still preparing; the reason, when given, gets why (or is
    // emptied).
    virtual bool busy(std::string* reason) = 0;
    // Frames the picture needs to settle after a jump; settle starts such a settling.
    virtual int32_t settleFrames() const = 0;
    virtual void settle() = 0;

    // The last shown picture as 0x00RRGGBB pixels; false when there is none.
    virtual bool readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
    // The picture with the host's interface over it, uncropped; pixels as readPicture's.
    virtual bool readSourcePicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
    // A named inner layer of the picture, its channels as the words give them; false for a
    // null or unknown name.
    virtual bool readLayer(const char* name, std::vector<uint32_t>& words, uint32_t& width, uint32_t& height) = 0;
    // The offscreen picture a host draws its interface from: the backend's view of it and
    // its size, each given only where asked.
    virtual bool overlayTarget(void** view, uint32_t* width, uint32_t* height) = 0;
    // The backend's own device objects by name ("device", "context" and the like).
    virtual bool nativeHandle(const char* what, void** out) = 0;
    // "stage", "wide", "hud" and the capability names of the settings.
    virtual bool supports(const std::string& name) const = 0;
    // The `renderer info` report for the text after "info ".
    virtual std::string info(const std::string& arguments) = 0;
    // A copy of the stage the renderer resolved for its last frame, with the cameras its frame
    // builder found and, when asked, the models the frame placed; false before it has one.
    virtual bool resolvedStage(StageFrame& stage, std::vector<ReportedModel>* models = nullptr) = 0;
};

} // namespace qv
