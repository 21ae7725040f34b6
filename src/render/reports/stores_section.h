#pragma once
// The stores part of the objects section: the stations and bodies of the title's world block
// as the last frame the game drew read them, what of them was drawn, the self-shadows the
// models went without, the smoke the bodies laid and the title's own effects.

#include <string>

namespace qv {

class SceneResolve;

std::string describeStores(const SceneResolve& scene);

} // namespace qv
