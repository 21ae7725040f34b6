#include "app/recordings/scene_record_id.h"

#include <cstdio>
#include <cstdlib>

#include "render/capture/scene_capture.h"

namespace qv {

namespace {

bool readWhole(const std::string& text, unsigned long long* value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    char* end = nullptr;
    *value = std::strtoull(text.c_str(), &end, 0);
    // The whole text, a NUL inside it included: the number must end where the text does.
    return end == text.c_str() + text.size();
}

} // namespace

std::string formatRecordId(uint32_t id)
{
    if (id == noRecord)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%u:%u", id >> 30, id & 0x3FFFFFFF);
    return text;
}

bool parseRecordId(const std::string& word, uint32_t* id)
{
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos)
        return false;
    unsigned long long depth = 0, index = 0;
    if (!readWhole(word.substr(0, colon), &depth) || !readWhole(word.substr(colon + 1), &index))
        return false;
    if (depth >= 4 || index > 0x3FFFFFFF)
        return false;
    *id = locate(uint32_t(depth), uint32_t(index));
    return true;
}

Reprojection reprojectRecord(const SceneCapture& capture, uint32_t id)
{
    const CaptureVertex& record = capture.recordAt(id);
    const CaptureTransform& t = capture.transformOf(id);
    const float object[3] = {float(record.x), float(record.y), float(record.z)};
    float view[3];
    for (int row = 0; row < 3; ++row)
        view[row] = (float(t.rotation[row * 3]) * object[0] + float(t.rotation[row * 3 + 1]) * object[1] +
                     float(t.rotation[row * 3 + 2]) * object[2]) /
                        4096.0f +
                    float(t.translation[row]);
    Reprojection r;
    r.viewX = view[0];
    r.viewY = view[1];
    r.viewZ = view[2];
    r.valid = view[2] > 0;
    if (r.valid) {
        const float scale = t.state == 12 ? 1.0f : 4096.0f;
        r.screenX = view[0] * scale * float(t.h) / view[2] + float(t.ofx) / 65536.0f;
        r.screenY = view[1] * scale * float(t.h) / view[2] + float(t.ofy) / 65536.0f;
    }
    return r;
}

} // namespace qv
