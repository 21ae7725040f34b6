#pragma once

// Rebuilding what the GTE computed in view space: one captured vertex through its
// transform, and a draw of one of the title's effect parts (a glow, a smoke sprite, a
// streak) lifted from the screen back onto the captured vertices its part's routines made,
// with the depth it is drawn at. Also the check that a substitute sprite's corners share
// one transform, and the per-part tally of the distances 3D draws span.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

class SceneCapture;
struct CaptureFrame;
struct CaptureTransform;
struct ConsoleVertex;
struct DrawCmd;
struct PassOverride;
struct TitleObject;

// What the title says of the vertices its effect parts' routines made.
class PartVertexSource {
public:
    virtual ~PartVertexSource() = default;
    // The part whose routine ran the GTE command at pc; 0 none.
    virtual int partOfVertex(uint32_t pc) const = 0;
    // A fixed screen depth for the part's lifted draws; 0 none.
    virtual float partDepth(uint32_t part) const;
    // A screen depth taken off the part's lifted draws; 0 none.
    virtual float partDepthBias(uint32_t part) const;
};

// The vertex's object coordinates through the transform into view space; the override,
// when given, then carries the point into the view of the camera the title rebuilt.
void applyTransform(const CaptureTransform& transform, const int16_t object[3], uint16_t sz, const DrawCmd& cmd,
                    ConsoleVertex& out, const PassOverride* override = nullptr);

// The vertex at the index of the kept frame at depth (0 to 3) in view space; false for a
// depth of 4 or more or an index outside the frame. The object list is the title's objects
// of the frame; a vertex of an object with a scale other than 1 is scaled and sets scaled.
bool viewVertex(const std::array<CaptureFrame, 4>& frames, uint32_t depth, uint32_t index, const DrawCmd& cmd,
                ConsoleVertex& out, bool* scaled = nullptr, const PassOverride* override = nullptr,
                const std::vector<TitleObject>* objects = nullptr);

// The located vertex (depth << 30 | index) whose tag the word at the address holds, when
// it was projected at (x, y); noRecord otherwise.
uint32_t taggedVertexAt(const SceneCapture& capture, uint32_t address, int32_t x, int32_t y);

// The newest vertex of the part projected at (x, y), or -1.
int32_t vertexAt(const CaptureFrame& frame, const PartVertexSource& title, uint32_t part, int32_t x, int32_t y);

// The newest vertex of the part at the middle of the four corners (less the offset), or at
// the pixels beside it that the middle's rounding leaves open; -1 when none.
int32_t vertexNear(const CaptureFrame& frame, const PartVertexSource& title, uint32_t part, const int32_t xs[4],
                   const int32_t ys[4], int32_t offsetX, int32_t offsetY);

// Of the candidates, the vertex nearest the target (within the radius) that lies as far
// from corner a as from corner b; -1 when none.
int32_t endpointVertex(const CaptureFrame& frame, const std::vector<int32_t>& candidates, const float a[2],
                       const float b[2], float targetX, float targetY, float radius, int32_t offsetX, int32_t offsetY);

// How well p sits at the apex of two lines, p-a-b and p-c-d: the sum of a's and c's
// distances from them; none when the lines do not fit.
std::optional<float> segmentScore(const float p[2], const float a[2], const float b[2], const float c[2],
                                  const float d[2]);

// The lift of a draw of one of the title's effect parts into view space: 0 not lifted, 1 a
// sprite at its own vertex, 2 a line, 3 a quad or a sprite placed by search, 4 a triangle.
// Answers 2 and 3 fill four corners, 4 three. The part's list holds the capture frame's
// vertices its routines made; the anchors list, per vertex, its part's anchor vertex.
int liftToCapture(const SceneCapture& capture, const PartVertexSource* title, uint32_t part, const DrawCmd& cmd,
                  uint32_t depth, const std::vector<int32_t>& partList, const std::vector<int32_t>& anchors,
                  ConsoleVertex out[4], const std::vector<TitleObject>* objects = nullptr);

// A corner of a substitute sprite as its pass drew it through the GTE.
struct SubstituteVertex {
    uint8_t valid = 0;
    int16_t object[3] = {};
    uint16_t sz = 0;
    int16_t rotation[9] = {};
    int32_t translation[3] = {};
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint16_t h = 0;
};

// Whether every corner is valid and drawn through the first one's transform and projection.
bool sameTransform(const SubstituteVertex* vertices, size_t count);

// The distances the 3D draws of each part span: per part, one span a draw that had two
// distinct distances, the draws counted, the nearest and the farthest distance.
struct PartDepths {
    struct Range {
        uint32_t count = 0;
        float nearest = 0.0f; // 0: none yet
        float farthest = 0.0f;
    };

    void add(uint32_t part, const float* distances, size_t count);
    // Empties the spans, keeping their storage, and sets every range back.
    void clear();

    std::array<std::vector<float>, 22> spans;
    std::array<Range, 22> ranges{};
};

} // namespace qv
