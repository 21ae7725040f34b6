#include "render/capture/world_encoding.h"

#include <bit>
#include <cstring>
#include <string>

#include "core/title_world.h"

namespace qv {

namespace {

// Appends values as words: a 64-bit value (a double included) as two, low first; a string
// as its length in bytes and its bytes padded with zeros to a word.
class WordSink {
public:
    explicit WordSink(std::vector<uint32_t>& out) : out(out) {}

    void word(uint32_t value) { out.push_back(value); }
    void flag(uint8_t value) { word(value != 0 ? 1 : 0); }
    void wide(uint64_t value)
    {
        word(uint32_t(value));
        word(uint32_t(value >> 32));
    }
    void real(float value) { word(std::bit_cast<uint32_t>(value)); }
    void real(double value) { wide(std::bit_cast<uint64_t>(value)); }
    // The glows keep single precision: their doubles are written as the nearest float.
    void narrowed(double value) { real(float(value)); }
    template <std::size_t N>
    void reals(const std::array<float, N>& values)
    {
        for (float value : values)
            real(value);
    }
    template <std::size_t N>
    void reals(const std::array<double, N>& values)
    {
        for (double value : values)
            real(value);
    }
    void text(const std::string& value)
    {
        word(uint32_t(value.size()));
        const std::size_t first = out.size();
        out.resize(first + (value.size() + 3) / 4, 0);
        if (!value.empty())
            std::memcpy(out.data() + first, value.data(), value.size());
    }
    void bytes3(const uint8_t* three) { word(three[0] | uint32_t(three[1]) << 8 | uint32_t(three[2]) << 16); }
    void halves(uint16_t low, uint16_t high) { word(low | uint32_t(high) << 16); }

private:
    std::vector<uint32_t>& out;
};

// A node's pose: its name, its rotation and its two points.
void writeNodes(WordSink& sink, const std::vector<BodyPart>& nodes)
{
    sink.word(uint32_t(nodes.size()));
    for (const BodyPart& node : nodes) {
        sink.text(node.name);
        sink.reals(node.rotation);
        sink.reals(node.pivot);
        sink.reals(node.translation);
    }
}

void writeLamps(WordSink& sink, const BodyControls& lamps)
{
    sink.word(uint32_t(lamps.size()));
    for (const BodyControl& lamp : lamps) {
        sink.text(lamp.name);
        sink.real(lamp.value);
    }
}

bool samePaintAreas(const std::vector<PaintArea>& a, const std::vector<PaintArea>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameArea(b[i]) || a[i].count != b[i].count)
            return false;
    return true;
}

const WorldBody* bodyWithId(const TitleWorld& world, uint64_t id)
{
    for (const WorldBody& body : world.bodies)
        if (body.id == id)
            return &body;
    return nullptr;
}

void writePaint(WordSink& sink, const WorldBody& body, const TitleWorld* previous)
{
    if (previous) {
        const WorldBody* before = bodyWithId(*previous, body.id);
        if (before && samePaintAreas(before->paint, body.paint)) {
            sink.word(samePaint);
            return;
        }
    }
    sink.word(uint32_t(body.paint.size()));
    for (const PaintArea& area : body.paint) {
        sink.halves(area.pageX, area.pageY);
        sink.halves(area.paletteX, area.paletteY);
        sink.word(area.depth);
        sink.halves(area.uMin, area.vMin);
        sink.halves(area.uMax, area.vMax);
        sink.word(area.count);
    }
}

void writeGround(WordSink& sink, const GroundBlock& ground)
{
    sink.reals(ground.up);
    sink.word(uint32_t(ground.wheelNodes.size()));
    for (const std::string& name : ground.wheelNodes)
        sink.text(name);
    sink.reals(ground.unsprung);
    writeNodes(sink, ground.nodes);
    sink.real(ground.lift);
}

void writeBody(WordSink& sink, const WorldBody& body, const TitleWorld* previous)
{
    sink.wide(body.id);
    sink.wide(body.modelKey);
    sink.reals(body.position);
    sink.reals(body.rotation);
    sink.word(uint32_t(body.drawn != 0) | uint32_t(body.light.present != 0) << 1 |
              uint32_t(body.secondFigure != 0) << 2 | uint32_t(body.cameraCar != 0) << 3 |
              uint32_t(body.seenFromInside != 0) << 4 | uint32_t(body.course != 0) << 5);
    sink.text(body.label);
    sink.text(body.modelName);
    sink.word(uint32_t(body.ground.present != 0) | uint32_t(body.ground.airborne != 0) << 1);
    if (body.ground.present)
        writeGround(sink, body.ground);
    const CourseLightBlock& light = body.light;
    sink.reals(light.directions);
    sink.reals(light.colours);
    sink.reals(light.back);
    sink.real(light.scale);
    sink.word(light.op);
    writeNodes(sink, body.nodes);
    writeLamps(sink, body.controls);
    sink.word(uint32_t(body.insetControls.size()));
    for (const BodyControls& lamps : body.insetControls)
        writeLamps(sink, lamps);
    writePaint(sink, body, previous);
}

void writeMirror(WordSink& sink, const TitleInset& view)
{
    sink.reals(view.rotation);
    for (float value : view.lens)
        sink.real(value);
    for (float value : view.window)
        sink.real(value);
    sink.flag(view.backing);
    for (float value : view.backingWindow)
        sink.real(value);
    sink.bytes3(view.colour);
    sink.text(view.label);
    sink.real(view.scale);
}

void writeGlow(WordSink& sink, const WorldGlow& glow)
{
    sink.word(glow.shape | uint32_t(glow.blend) << 8 | uint32_t(glow.cornerCount) << 16 |
              uint32_t(glow.textured != 0) << 24 | uint32_t(glow.rawTexture != 0) << 25 |
              uint32_t(glow.fixedDepth != 0) << 26 | uint32_t(glow.oneSided != 0) << 27);
    sink.wide(glow.parent);
    for (const WorldGlow::Corner& corner : glow.corners)
        for (double value : corner.offset)
            sink.narrowed(value);
    for (double value : glow.centre)
        sink.narrowed(value);
    for (double value : glow.end)
        sink.narrowed(value);
    sink.real(glow.roll);
    sink.real(glow.width);
    sink.real(glow.depthFactor);
    sink.narrowed(glow.depthBias);
    sink.narrowed(glow.farLimit);
    sink.narrowed(glow.nearLimit);
    sink.word(glow.views);
    sink.word(glow.note);
    sink.word(glow.page);
    sink.word(glow.palette);
    for (const WorldGlow::Corner& corner : glow.corners)
        sink.bytes3(corner.colour);
    for (const WorldGlow::Corner& corner : glow.corners)
        sink.halves(corner.u, corner.v);
}

} // namespace

void encodeWorld(const TitleWorld* world, std::vector<uint32_t>& words, const TitleWorld* previous)
{
    words.clear();
    WordSink sink(words);
    sink.word(worldMarker);
    if (!world) {
        sink.word(0);
        return;
    }
    const WorldCamera& camera = world->camera;
    // Bit 3 is never set, so no encoding starts 9, 9: that pair stands for "as before".
    sink.word((world->drawn ? 3u : 1u) | uint32_t(camera.valid != 0) << 2 | uint32_t(camera.carRig != 0) << 4);
    sink.wide(world->step);
    sink.real(world->metresPerUnit);
    sink.text(world->reason);
    sink.text(world->stageFolder);

    sink.reals(camera.rotation);
    sink.reals(camera.eye);
    sink.real(camera.lens);
    sink.real(camera.centreX);
    sink.real(camera.centreY);
    sink.real(camera.aspect);
    sink.word(camera.canvasWidth);
    sink.word(camera.canvasHeight);
    sink.word(camera.changes);
    sink.text(camera.note);

    const WorldFog& fog = world->fog;
    sink.flag(fog.on);
    sink.word(uint32_t(fog.near));
    sink.word(uint32_t(fog.far));
    sink.word(uint32_t(fog.lens));
    for (int32_t channel : fog.farColour)
        sink.word(uint32_t(channel));

    sink.word(uint32_t(world->bodies.size()));
    for (const WorldBody& body : world->bodies)
        writeBody(sink, body, previous);
    sink.word(uint32_t(world->mirrorViews.size()));
    for (const TitleInset& view : world->mirrorViews)
        writeMirror(sink, view);
    sink.real(world->cutMove);
    sink.real(world->cutTurn);
    sink.word(uint32_t(world->glows.size()));
    for (const WorldGlow& glow : world->glows)
        writeGlow(sink, glow);
    sink.word(uint32_t(world->effectNotes.size()));
    for (const std::string& note : world->effectNotes)
        sink.text(note);
}

} // namespace qv
