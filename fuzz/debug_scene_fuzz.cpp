// The scene command's argument readers: every line is run as a scene subcommand against a
// small capture of two kept frames with a few records, links, uploads and a movie frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/debug/debug_server.h"
#include "app/recordings/scene_record_id.h"
#include "console/system.h"
#include "input_file.h"
#include "platform/sockets_fake.h"
#include "render/capture/scene_capture.h"

namespace {

struct Scene {
    Scene()
    {
        for (qv::CaptureFrame& frame : capture->frames) {
            frame.transforms.resize(2);
            frame.transforms[1].lighting.set = 1;
            frame.transforms[1].h = 1000;
            frame.transforms[1].translation[2] = 500;
            for (int16_t i = 0; i < 6; ++i) {
                qv::CaptureVertex record;
                record.x = int16_t(i * 10);
                record.sx = int16_t(i * 7);
                record.transform = uint32_t(i & 1);
                frame.coordMap[uint16_t(record.sx)].push_back(uint32_t(frame.vertices.size()));
                frame.vertices.push_back(record);
            }
            frame.cues.resize(2);
            frame.firstVertexTag = 1;
        }
        for (std::vector<qv::CaptureLink>* links : {&capture->links, &capture->lastLinks}) {
            for (uint32_t i = 0; i < 4; ++i) {
                qv::CaptureLink link;
                link.count = uint8_t(3 + (i & 1));
                link.linked = uint8_t(i & 1);
                link.matched = uint8_t(i * 5);
                link.depth = uint8_t(i == 3 ? 255 : i);
                link.command = i * 2;
                for (uint32_t v = 0; v < 4; ++v) {
                    link.chosen[v] = qv::locate(i, v);
                    link.cueRecords[v] = qv::locate(3 - i, v);
                }
                links->push_back(link);
            }
        }
        capture->uploads.resize(3);
        capture->uploads[2].places.push_back(5 | 6 << 16);
        capture->vramOwner[7] = 2;
        capture->decodes.push_back({1, 2, 1, 3, 0, 0, 16, 16, 256, 0});
        qv::DebugHost host;
        host.sceneCapture = [this](bool) { return capture.get(); };
        server.attach(machine.get(), std::move(host));
        std::string reason;
        if (server.link().listen(4711, reason)) {
            client = net.connect(4711);
            server.link().poll(0);
        }
        machine->attachCapture(*capture);
    }

    std::unique_ptr<qv::SceneCapture> capture = std::make_unique<qv::SceneCapture>();
    std::unique_ptr<qv::System> machine = std::make_unique<qv::System>();
    std::unique_ptr<qv::plat::FakeSockets> made = std::make_unique<qv::plat::FakeSockets>();
    qv::plat::FakeSockets& net = *made;
    qv::DebugServer server{std::move(made)};
    qv::plat::Socket client = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What a subcommand writes lands in the process's own folder, removed when it ends.
    qv::fuzz::workInInputFolder();
    static Scene scene;
    const std::string line(reinterpret_cast<const char*>(data), size);
    uint32_t id = 0;
    (void)qv::parseRecordId(line, &id);
    if (line.find('\n') != std::string::npos || !scene.net.isOpen(scene.client))
        return 0;
    scene.net.peerSend(scene.client, "scene " + line + "\n");
    scene.server.link().poll(0);
    scene.net.peerTake(scene.client);
    if (!scene.machine->captureAttached())
        scene.machine->attachCapture(*scene.capture);
    return 0;
}
