// A stage folder's stage.txt, with its sky, sun record and sprite profile lines; the
// folder's recorded sun and glare run on its own camera and again on a straight one that
// lets the sun lie outside its window, its dome is projected, and the terrain stage takes
// its projection.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "input_file.h"
#include "world/ground/ground_projection.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/stage/stage_frame.h"
#include "world/sun/folder_sun.h"
#include "world/sun/recorded_sun.h"
#include "world/sun/sun_glare.h"
#include "world/sun/sun_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = qv::fuzz::inputFolder().write("stage.txt", data, size);
    qv::StageFrame frame;
    std::string reason;
    (void)qv::StageFrame::readStageTxt(std::filesystem::path(path).parent_path().string(), frame, &reason, nullptr);
    (void)qv::SkyRecord::hashOf(frame.sky);

    qv::RendererOptions options;
    options.sunMode = qv::SunMode::modern;
    qv::SunRecords store;
    qv::FolderSun sun;
    sun.build(&options, frame, store);
    // The record's whole law and glare, past the window test the folder's camera applies.
    qv::SunCamera straight;
    straight.rt[0][0] = straight.rt[1][1] = straight.rt[2][2] = 4096;
    straight.h = 500;
    straight.halfWidth = 160;
    straight.height = 550;
    qv::SunLawDraw draw;
    (void)qv::projectRecordedSun(frame.sunRecord, straight, draw, nullptr);
    (void)qv::buildSunGlare(frame.sunRecord, straight, draw, nullptr);
    if (const qv::FrameCamera* camera = frame.firstCamera()) {
        qv::SkyRecord::DomeLens lens;
        lens.present = frame.projection.present;
        lens.h = frame.projection.h;
        lens.centre[0] = frame.projection.centre[0];
        lens.centre[1] = frame.projection.centre[1];
        std::vector<qv::ColouredVertex> dome;
        qv::SkyRecord::projectDome(frame.sky, camera->rotation, lens, dome);
    }
    qv::GroundProjection projection;
    projection.valid = frame.projection.present;
    projection.h = frame.projection.h;
    qv::TerrainStage terrain{qv::TerrainStageTasks{}};
    qv::takeFrameCamera(terrain, projection);
    return 0;
}
