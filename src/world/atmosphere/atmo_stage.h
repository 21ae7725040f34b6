#pragma once

// The atmosphere stage: the physical sky kept in step with the title's. It holds the fit in
// use with its model and tables, the stage folder's medium, the title's sky record and the
// frame's camera; it takes finished fits, turns its state into the shaders' constant block,
// audits the title's drawn sky and the shaders' sky table against the model, and projects
// the sky into the ambient light. The frame code asks whether it is ready (the advanced sky
// is asked for and its four readiness switches are on) and whether it holds a medium.

#include "core/sky_record.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/atmo_correction.h"
#include "world/atmosphere/atmo_fit.h"
#include "world/atmosphere/blend_below_black.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_environment.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct AtmoStage {
    // What the atmosphere task is given: copies, so the task touches nothing of the stage.
    struct FitRequest {
        SkyRecord record;
        float altitudeUnits = 0.0f;
        float sunElevation = -1000.0f; // -999 or less: unstated
        bool sunGiven = false;
        float metresPerUnit = 0.0f;
        bool hasSunColour = false;
        Rgb sunColour{1.0f, 1.0f, 1.0f};
        bool altitudeFromGame = false;
        StageEnvironment medium;
        float sunFloor = 0.0f;
        float mistStrength = 1.0f;
        float mistFloor = 0.0f;
    };
    // What the task returns: the fit, its model with both tables, and the identities the
    // stage checks before adopting it.
    struct FitResult {
        AtmoFit fit;
        AtmoModel model;
        bool altitudeFromGame = false;
        uint64_t mediumHash = 0;
    };
    // A vertex of the title's drawn sky: its screen place, the view's centre and focal
    // length (pixels), the colour the title gave it and a skip flag.
    struct DrawnSkyVertex {
        float x = 0.0f;
        float y = 0.0f;
        float centreX = 0.0f;
        float centreY = 0.0f;
        float focal = 0.0f;
        uint8_t colour[3] = {};
        uint8_t skip = 0;
    };
    // The camera's exposure record, which both backends share: the backend's luminance
    // readings in frame order, the exposure metered from them and the one they ask for, the
    // counts of readings taken, applied and steady, and the share of each reading that fell
    // below zero. A reading is applied five frames after the frame it was taken in, timed by
    // the clock slot of that frame.
    struct Metering {
        struct Reading {
            int32_t frame = 0;
            float log2Luminance = 0.0f;
            float belowZero = 0.0f; // the share of the reading's samples below zero
        };
        struct ClockSlot {
            int32_t frame = -1;
            float time = 0.0f;
        };
        static constexpr int clockSlots = 64;

        std::vector<Reading> pending; // taken, not yet applied
        std::array<ClockSlot, clockSlots> clock{};
        float exposure = -1.0f;     // the metered exposure; none while not positive
        float target = -1.0f;       // the exposure the readings ask for; none while not positive
        float lastLuminance = 0.0f; // the world's log2 mean luminance
        float lastTime = 0.0f;
        bool started = false;
        bool hasMeter = false; // the backend meters this frame
        bool firstFrameNoted = false;
        int32_t firstFrame = 0;
        // While set, readings drawn before cutFrame are dropped.
        bool cutSet = false;
        uint32_t cutFrame = 0;
        uint32_t readingsTaken = 0;
        uint32_t applied = 0;
        uint32_t repeatedRun = 0;  // the current run of readings on a repeated clock
        uint32_t settledInRow = 0; // readings in a row that left the exposure where it was
        uint32_t longestRun = 0;
        uint32_t repeatedTotal = 0;
        uint32_t stalls = 0;
        int32_t largestStepFrame = -1;
        float largestStep = 0.0f; // stops
        BlendBelowBlack belowBlack;

        // Keeps a reading of the frame after the last of no later frame, and its below-zero
        // share, unless the cut drops it or its luminance is not finite.
        void takeReading(uint32_t frame, float log2Luminance, float belowZero);
        // Moves the exposure toward the reading's target, brighter scenes faster.
        void applyReading(const Reading& reading, float reference, float range, float time);
    };
    // The drawn sky against the model, in levels; each frame's audit starts from zero.
    struct SkyAudit {
        int32_t vertices = 0;
        float meanOwn = 0.0f; // at each vertex's own heading from the sun
        float worstOwn = 0.0f;
        float meanFrame = 0.0f; // at the frame's heading
        float worstFrame = 0.0f;
        float worstEver = 0.0f;
        int32_t worstEverFrame = -1;
    };
    // The shaders' sky-view table against the host's colours at the fit's samples.
    struct SkyTableCheck {
        bool compared = false;
        float worst = 0.0f;
        float mean = 0.0f;
        std::string worstText;
    };

    static constexpr int skyTableSize = 256;
    static constexpr float defaultMetresPerUnit = 0.2028f;

    static constexpr int recordLossFrames = 17;
    static constexpr int heldAltitudeFrames = 1800;

    bool ready() const
    {
        return options && options->skyMode == SkyMode::physical && switches[0] && switches[1] && switches[2] &&
               switches[3];
    }
    bool holdsEnvironment() const { return ready() && environmentPresent; }
    // The exposure is metered: the advanced sky, a medium, and its metering switch on.
    bool metered() const;
    // Whether the atmosphere is not ready to draw with yet: its fit still runs, or, with the
    // advanced sky, the fit in use has not had its baked table read back; reason says which.
    bool isPending(std::string* reason) const;

    // Whether the fitted atmosphere is drawing: the advanced sky with drawing enabled, a
    // record held, a fit that succeeded and a camera to fit with.
    bool drawsFit() const;
    // The lowest elevation the sun is given: -90 under a medium that states its elevation,
    // else the modern.sun_elevation setting (0 without options).
    float sunFloor() const;

    // Once a frame, in this order after setMedium: the title's record (or none), then, with
    // the camera chosen, refit with the sun's direction and painted colour (either may be
    // null) and the frame number. refit says in reason why it asked for a fit.
    void takeSkyRecord(const SkyRecord* frameRecord);
    void refit(const float* sunDirection, const Rgb* paintedSun, int32_t frameNumber);
    // After refit: the four readiness switches from what the stage now holds (a fit in use,
    // a sun placed, the title's record, the model's tables).
    void noteReadiness();
    // Whether the title's drawn sky gave the viewer's altitude this frame; altitudeWhy says
    // why not.
    bool measureAltitude();

    // The atmosphere task's body: adopts a prepared medium unchanged or fits the record,
    // then builds the model's tables.
    static FitResult runFit(const FitRequest& request);
    // The medium's key: its hash with the display-only values held fixed.
    static uint64_t mediumKey(const StageEnvironment& environment);

    // Once a frame: takes the stage's environment; a change of its presence clears the
    // held sky and sun, a change of its key or metering switch starts metering afresh.
    void setMedium(const StageEnvironment& environment);
    // Polls the running fit without waiting; installs it when it still belongs to the
    // medium and the record in use, else notes that the record is to be fitted anew.
    void takeFitResult();
    // Installs a finished result (the second half of takeFitResult).
    void installFit(FitResult result);
    // Renders the fit's samples with the fitted model and rebuilds the calibration table.
    void applyFit(bool render);

    // The constant block from the fit in use, the record, the medium, the options, the
    // metering and the camera; then the drawn sky's audit when vertices were drawn.
    void buildConstants();
    void auditDrawnSky();
    // The block for a backend, with the camera at the fit's altitude.
    void envConstants(AtmoConstants& out) const;

    // Once a fit is ready: the ambient light from the shaders' sky-view table (256 x 256
    // texels of three floats), then the table against the host's colours.
    void checkSkyTable(const std::vector<float>& table);
    void projectSkyToSh(const std::vector<float>& table);
    // The ambient light last projected (27 floats, nine coefficients of red, green and blue
    // in turn); false, out untouched, before any projection.
    bool skyIrradiance(std::array<float, 27>& out) const;

    // The report's atmosphere section; empty unless the advanced sky is asked for.
    std::string report() const;
    // Why the fitted atmosphere is not drawing (empty once a fit is valid), for the reports.
    std::string statusText() const;
    // The elevation of each of the record's boundaries seen from the camera's altitude,
    // "%.1f" joined by " / "; "none" when none gives one.
    std::string boundaryAngles() const;
    // The display curve the block selects: "shoulder" or one of the three film curves.
    const char* displayCurveName() const;

    // The metres per unit of the fit in use (0.2028 when it states none).
    float fitMetresPerUnit() const;
    // The sun's screen offset from the view's centre (pixels), when it lies ahead.
    bool sunOnScreen(float& x, float& y) const;

    const RendererOptions* options = nullptr;
    std::array<bool, 4> switches{};
    // Set by whoever draws the fitted atmosphere (the advanced sky in force).
    bool drawEnabled = false;
    float frameTime = 0.0f; // (frame number mod 100000) / 60, seconds
    int32_t groundMatch[3] = {};
    float gameAltitude = 0.0f;
    float gameAltitudeSpread = 0.0f;
    float gameSkyOverCamera = -1e9f;
    int32_t rejectedJumps = 0;
    std::string altitudeWhy;
    int32_t altitudeEstimates = 0;
    int32_t framesSinceAltitude = 0;
    int32_t framesWithoutRecord = 0;
    int32_t drawnVertexCount = 0;
    uint64_t pendingHash = 0;
    const char* altitudeSource = "unknown";
    bool altitudeFromGame = false;
    Rgb sunColour{1.0f, 1.0f, 1.0f};
    bool environmentPresent = false;

    StageEnvironment medium;
    SkyRecord record;
    bool hasRecord = false;
    bool newRecord = false;
    FrameCamera camera;
    bool hasCamera = false;
    float altitudeUnits = 0.0f;
    float mistFloor = 0.0f;
    float surfaceHeight = 0.0f;
    float sunHalfAngleTan = 0.00465f;
    // The frame builder's last stated focal length (pixels); 0: none stated.
    float frameFocal = 0.0f;
    bool sunMeasured = false;
    float measuredSunElevation = 0.0f;
    bool sunColourSeen = false;
    Metering metering;

    AtmoFit fit;
    uint64_t fitMediumHash = 0;
    AtmoModel model;
    bool fitAltitudeFromGame = false;
    bool fitReady = false;
    float fitSunFloor = 0.0f;
    float requestSunFloor = 0.0f;
    float fitMistStrength = 1.0f;
    float requestMistStrength = 1.0f;
    // The fit task's body, run on the worker (runFit; a test may put another in).
    FitResult (*fitBody)(const FitRequest&) = &AtmoStage::runFit;
    std::future<FitResult> task;
    bool fitting = false;
    int32_t fitStartFrame = 0;
    std::string reason;         // why the last fit was asked for
    bool tableReadBack = false; // the backend has read the baked table of the fit in use back

    AtmoCorrection correction;
    std::vector<SkySample> fitSamples;
    std::vector<Rgb> fitLevels;
    float fitSamplesAltitude = -1e9f;
    int32_t sampleSets = 0;

    AtmoConstants constants;
    std::vector<DrawnSkyVertex> drawnSky;
    SkyAudit audit;
    SkyTableCheck tableCheck;
    std::array<float, 27> ambientSh{};
    bool ambientShReady = false;
    int32_t ambientShCount = 0;
    int32_t fitsAdopted = 0;
    int32_t lastAdoptionFrame = -1;
    int32_t frame = 0;

private:
    void fitNow(bool sunIsStated);
    void meter();
};

} // namespace qv
