#pragma once

// What the placement tests share: a transform drawn through the title's camera standing at
// (5, 0, 0) and looking along +z with a lens of 256, and a drone body of the title's world
// (body 3 of object 7, registry key 0x90) one unit beside the bay that carries it; two
// title objects drawn through the first two such transforms: a rover (object 7, key 0x10,
// its translation in quarter units) and a tug (object 9, key 0x20).

#include "render/capture/capture_records.h"
#include "render/scene/title_object_records.h"
#include "render/scene/world_bodies.h"

#include <vector>

namespace qv::test {

inline CaptureTransform cameraTransform(int32_t x, int32_t z)
{
    CaptureTransform t;
    t.rotation[0] = t.rotation[4] = t.rotation[8] = 4096;
    t.translation[0] = x;
    t.translation[2] = z;
    t.h = 256;
    t.titleRotation[0] = t.titleRotation[4] = t.titleRotation[8] = 1.0f;
    t.titlePosition[0] = 5.0f;
    t.hasTitleRotation = 1;
    t.hasTitlePosition = 1;
    return t;
}

inline StoreBody droneAtBay()
{
    StoreBody drone;
    drone.number = 3;
    drone.owner = 7;
    drone.key = 0x90;
    drone.position[0] = 6.0;
    drone.position[1] = 2.0;
    drone.position[2] = 99.0;
    return drone;
}

inline std::vector<TitleObject> roverAndTug()
{
    std::vector<TitleObject> objects(2);
    objects[0].id = 7;
    objects[0].modelKey = 0x10;
    objects[0].shift = 2;
    objects[1].id = 9;
    objects[1].modelKey = 0x20;
    objects[1].transform = 1;
    return objects;
}

} // namespace qv::test
