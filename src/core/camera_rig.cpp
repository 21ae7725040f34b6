// The car's two cameras rebuilt with fractional angles: the car's own view levelled by its
// suspension, and the chase view eased toward the car's heading as the game eases it.

#include "core/camera_rig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/car_record.h"
#include "core/game_camera.h"
#include "core/quillore_records.h"

namespace qv {

double wrapAngle(double x)
{
    double wrapped = std::fmod(x, 4096.0);
    if (wrapped > 2048.0)
        wrapped -= 4096.0;
    else if (wrapped <= -2048.0)
        wrapped += 4096.0;
    return wrapped;
}

int32_t easingStep(int32_t from, int32_t to, int32_t divisor)
{
    const int32_t a = from & 0xFFF;
    const int32_t b = to & 0xFFF;
    const int32_t f = std::abs(a - b);
    int32_t step = b - a;
    if (f > 2048)
        step = b > a ? -(4096 - f) : 4096 - f;
    return step / divisor;
}

bool CameraRig::ownView(const uint8_t* carRecord) const
{
    return (recordU16(carRecord, viewOffset) & viewBit) != 0;
}

Vector3 CameraRig::eyeOf(const uint8_t* carRecord, const double (&base)[3], int32_t crawlDrop) const
{
    Vector3 eye = {base[0], base[1], base[2]};
    const int32_t crawlWord = recordS32(carRecord, crawl);
    if (crawlWord < eyes.crawlBelow)
        eye[1] = double(crawlWord) - crawlDrop;
    return eye;
}

void CameraRig::rebuild(const uint8_t* carRecord, const int32_t gameAngles[3], const std::array<float, 9>& gameRotation,
                        const int32_t gameEye[3], const AtanTable& table, int32_t rollDivisor, ChaseEasing& easing,
                        CameraRebuild& out, Vector3& eye) const
{
    const std::array<float, 9> fromAngles = anglesToMatrix(gameAngles[0], gameAngles[1], gameAngles[2]);
    double largest = 0.0;
    for (int i = 0; i < 9; ++i)
        largest = std::max(largest, std::fabs(double(fromAngles[i]) - double(gameRotation[i])));
    const bool matrixHolds = largest <= 0.004;
    const int32_t eyeRoll = easing.hasLastRoll ? easing.lastRoll : gameAngles[2];
    easing.lastRoll = gameAngles[2];
    easing.hasLastRoll = true;

    out.rotation = gameRotation;
    out.rebuilt = false;
    for (int axis = 0; axis < 3; ++axis)
        eye[axis] = gameEye[axis];
    const int32_t carPitch = recordS32(carRecord, pitch);
    const int32_t carYaw = recordS32(carRecord, yaw);
    const int32_t carRoll = recordS32(carRecord, roll);

    if (ownView(carRecord)) {
        out.rule = "the car's own view";
        easing.active = false;
        const int32_t bodyPitchWord = recordS16(carRecord, bodyPitch);
        const int32_t bodyRollWord = recordS16(carRecord, bodyRoll);
        const int32_t shake = recordS16(carRecord, rollShake);
        const int32_t ownPitch = carPitch + 2 * bodyPitchWord;
        const int32_t ownRoll = carRoll + bodyRollWord / 2 + shake / 2;
        if (ownPitch != gameAngles[0] || carYaw != gameAngles[1] || ownRoll != gameAngles[2]) {
            out.reason = "the game's angle words are not this rule's: another camera this frame";
            return;
        }
        if (!matrixHolds) {
            out.reason = "the game's matrix is not these angles' this frame";
            return;
        }
        const int32_t w0 = recordS16(carRecord, wheels);
        const int32_t w1 = recordS16(carRecord, wheels + 2);
        const int32_t w2 = recordS16(carRecord, wheels + 4);
        const int32_t w3 = recordS16(carRecord, wheels + 6);
        const int32_t base = recordS16(carRecord, wheelbase);
        const int32_t width = recordS16(carRecord, track);
        const int32_t c = w1 + w0 - w3 - w2;
        const int32_t d = w2 + w0 - w3 - w1;
        const int32_t sp = tableAtan2(table, base, c >> 4);
        const int32_t sr = tableAtan2(table, width, d >> 4);
        const int32_t l = bodyPitchWord - (sp >> 3);
        const int32_t j = bodyRollWord - int32_t(int16_t(sr >> 2)) / rollDivisor;
        if (std::abs(l) > 64 || std::abs(j) > 64) {
            out.reason = "the body's angles are far from the suspension's: not rebuilt";
            return;
        }
        const double m = (std::atan2(c / 16.0, double(base)) * angleUnitsPerRadian / 8 + l) * 2 + carPitch;
        const double n = (std::atan2(d / 16.0, double(width)) * angleUnitsPerRadian / 4 / rollDivisor + j) / 2 +
                         carRoll + shake / 2;
        out.rotation = anglesToMatrix(m, carYaw, n);
        out.pitchOffset = float(m - ownPitch);
        out.rollOffset = float(n - ownRoll);
        out.rebuilt = true;
        return;
    }

    out.rule = "the chase view";
    const Vector3 chaseEye = eyeOf(carRecord, eyes.chase, eyes.chaseCrawl);
    const int32_t chaseRollWord = carRoll - recordS16(carRecord, chaseRoll);
    const Vector3 carPlace = {double(recordS32(carRecord, place)), double(recordS32(carRecord, place + 4)),
                              double(recordS32(carRecord, place + 8))};
    const auto eyeAt = [&](double a, double b) {
        const Vector3 turned = rotateByCarAngles(a, b, eyeRoll, chaseEye);
        return Vector3{carPlace[0] + turned[0], carPlace[1] + turned[1], carPlace[2] + turned[2]};
    };
    eye = eyeAt(gameAngles[0], gameAngles[1]);
    if (chaseRollWord != gameAngles[2]) {
        easing.active = false;
        out.reason = "the game's roll word is not the chase view's: another camera this frame";
        return;
    }
    if (!matrixHolds) {
        easing.active = false;
        out.reason = "the game's matrix is not these angles' this frame";
        return;
    }
    // The eye is turned in doubles; a game eye exactly 3 off must not fail by their last bit.
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(eye[axis] - gameEye[axis]) > 3.0 + 1e-9) {
            easing.active = false;
            out.reason = "the eye is not the chase view's this frame";
            return;
        }
    }
    const bool followed = easing.active &&
                          easing.lastPitch + easingStep(easing.lastPitch, carPitch, 8) == gameAngles[0] &&
                          easing.lastYaw + easingStep(easing.lastYaw, carYaw, 6) == gameAngles[1];
    if (followed) {
        easing.easedPitch += wrapAngle(carPitch - easing.easedPitch) * 0.125;
        easing.easedYaw += wrapAngle(carYaw - easing.easedYaw) / 6;
        out.rebuilt = true;
    } else {
        easing.easedPitch = gameAngles[0];
        easing.easedYaw = gameAngles[1];
        easing.restarted = true;
    }
    easing.lastPitch = gameAngles[0];
    easing.lastYaw = gameAngles[1];
    easing.active = true;

    const double a = gameAngles[0] + wrapAngle(easing.easedPitch - gameAngles[0]);
    const double b = gameAngles[1] + wrapAngle(easing.easedYaw - gameAngles[1]);
    out.rotation = anglesToMatrix(a, b, chaseRollWord);
    eye = eyeAt(a, b);
    out.pitchOffset = float(a - gameAngles[0]);
    out.yawOffset = float(b - gameAngles[1]);
    if (!out.rebuilt)
        out.reason = "the chase view's easing begun again from the game's this frame";
}

} // namespace qv
