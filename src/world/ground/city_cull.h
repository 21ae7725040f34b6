#pragma once
// How the city's frame draws each building and car of a cell in view: left out when it lies
// outside the title's view, covers less than a pixel of the picture or stands wholly behind
// the ground; a building in its short form (its walls and a flat top over them) while it covers
// few pixels, or when its whole form would draw nothing more.

#include <array>
#include <cstdint>

namespace qv {

class TerrainStage;
struct CityBuilding;
struct CitySet;
struct CityVehicle;

enum class CityBuildingForm : uint8_t { OutOfView, UnderAPixel, BehindTheGround, Short, Whole };

// The most pixels of the picture, along the longer side of the rectangle a building covers on
// the screen, at which it is drawn in its short form: its parapets' inner faces and its roof
// boxes are then under a pixel across.
constexpr float kCityShortFormPixels = 8;

// A building's height in world units as the city's vertex program makes it: its own when it
// has one, else its style's storeys for the cell's zone (0 to 1) and its rank; 3 m a storey
// without a style.
[[nodiscard]] float cityBuildingHeight(const CitySet& city, const CityBuilding& building, float zone);

// Whether a building's whole form draws nothing its short form does not: it stands no
// parapet and no roof boxes, so its whole form's parapet, inner faces and roof boxes have no
// area and its parapet's top and roof cover just the short form's top, in the same plane.
[[nodiscard]] bool cityBuildingPlain(const CitySet& city, const CityBuilding& building, float zone);

// The box (x0, x1, y0, y1, z0, z1: world units, y down) a building of the cell centred at
// (centreX, centreZ), standing on `base`, stands in with its parapet and a tall building's
// roof boxes, whatever its style.
[[nodiscard]] std::array<float, 6> cityBuildingBox(const CitySet& city, const CityBuilding& building, float centreX,
                                                   float centreZ, float base, float zone);

// The longer side, in pixels of the picture, of the rectangle a box (x0, x1, y0, y1, z0, z1:
// world units, y down) covers on the screen; 0 when none of it shows.
[[nodiscard]] float cityBoxPixels(const TerrainStage& stage, const std::array<float, 6>& box);

// The form a building of the cell centred at (centreX, centreZ), standing on `base` (y down),
// is drawn in this frame.
[[nodiscard]] CityBuildingForm cityBuildingForm(const TerrainStage& stage, const CitySet& city,
                                                const CityBuilding& building, float centreX, float centreZ, float base,
                                                float zone);

// The form a car of a cell centred at (centreX, centreZ) is drawn in: where on its lane it is
// does not matter (the programs move it), so it is left out when no place on the lane is in
// view, when at the lane's nearest depth it covers less than a pixel, or when the ground hides
// both the lane's ends and its middle; Whole otherwise.
[[nodiscard]] CityBuildingForm cityCarForm(const TerrainStage& stage, const CitySet& city, const CityVehicle& car,
                                           float centreX, float centreZ);

// Whether the ground hides a point (world units, y down) seen from the eye, with `margin` of
// it around the point: at one of sixteen points on the way from the eye the ground stands over
// the line by more than the margin and a hundredth of the way (the patches follow the heights
// more coarsely far off), and its depth, which the patches lay deeper than the ground stands,
// still lies before the point's. A point off the ground's heights hides nothing.
[[nodiscard]] bool groundHidesPoint(const TerrainStage& stage, const std::array<float, 3>& point, float margin);

} // namespace qv
