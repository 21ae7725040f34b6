#pragma once

// The frame's world view: the atmosphere it is lit by, the world's light as spherical
// harmonics, the star size and the view's status.

#include "render/capture/pass_camera.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct AtmoStage;

// The Earth's atmosphere in metres: the planet's radius and the atmosphere's height,
// Rayleigh scattering per colour and its scale height, Mie scattering, its scale height,
// phase asymmetry and extinction ratio, ozone absorption per colour with the layer's
// centre height and width, then the stage's own values.
struct AtmosphereParams {
    std::array<float, 33> values{6.36e6f, 1e5f,  5.802e-6f, 1.3558e-5f, 3.31e-5f,  1,       8000,  3.996e-6f, 1,
                                 1200,    0.76f, 1.11f,     6.5e-7f,    1.881e-6f, 8.5e-8f, 1,     25000,     15000,
                                 1,       1,     1,         20,         0.02f,     0.02f,   0.02f, 20,        2.2f,
                                 0,       0,     180,       0,          0.9f,      0.75f};
};

// The world's light in the first three spherical-harmonic bands, convolved with the cosine
// lobe: band 0 (one coefficient per colour, times pi), band 1 (three per colour, times
// 2 pi / 3), band 2 (five per colour, times pi / 4), in band order.
struct Irradiance {
    std::array<float, 27> coefficients{};
    bool valid = false;
    uint64_t updates = 0;
};

// The drawing area the world camera's geometry is drawn in: the lens of the transform
// that drew its first vertex, that rotation's vertical stretch, the projection centre from
// the area's top-left corner, the viewport's offset inside the area, the area's size and
// its top-left corner.
struct WorldViewport {
    bool valid = false;
    float lens = 0.0f;
    float scale = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
};

struct FrameWorld {
    // Copies the irradiance when the view holds it; otherwise leaves out alone.
    bool copyIrradiance(std::array<float, 27>& out) const;
    // Takes the sky's light the atmosphere projected from its sky table while it is ready:
    // a changed projection is stored and counted; without one the view holds none.
    void updateIrradiance(const AtmoStage& atmosphere);
    // Metres a world unit: 1 when the stage's units are metres, else 1 / 2^shift for a
    // shift of 1 to 16, else 1.
    double metresPerUnit() const;

    double never = -1e9; // a time or distance meaning never
    float sunAngularRadius = 0.00465f;
    float starRadius = 1.0f;
    AtmosphereParams atmosphere;
    Irradiance irradiance;
    std::string status = "unknown";
    uint32_t cameraCount = 0;
    bool unitsAreMetres = false;
    int32_t unitShift = 0;
    // The frame's cameras, the kept capture frame they came from (4: none), what the
    // report says of them, and the world's viewport.
    std::vector<PassCamera> cameras;
    uint32_t captureDepth = 4;
    std::string cameraText;
    WorldViewport viewport;
    uint64_t frameNumber = 0;
};

// The view's irradiance as nine coefficients a colour, as the model passes take the sky's
// light; false, rows untouched, while the view holds none.
bool irradianceByColour(const FrameWorld& world, std::array<std::array<float, 9>, 3>& rows);

} // namespace qv
