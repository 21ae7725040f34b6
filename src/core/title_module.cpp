#include "core/title_module.h"

#include "core/hud_view.h"
#include "core/vram_rect.h"

namespace qv {

TitleModule::~TitleModule() = default;
const char* TitleModule::titleName() const
{
    return "";
}
bool TitleModule::claimsDisc(const std::string&) const
{
    return false;
}
std::string TitleModule::folder() const
{
    return {};
}
std::string TitleModule::releaseName(const std::string&, const DiscFileReader&, std::string&)
{
    return {};
}
DiscRequest TitleModule::discRequest(const Bus&, uint32_t)
{
    return {};
}
bool TitleModule::readDirective(const std::vector<std::string>&, std::string&)
{
    return false;
}
bool TitleModule::paletteFor(const DrawCmd&, int&, int&)
{
    return false;
}
std::vector<PaletteArea> TitleModule::worldRegions() const
{
    return {};
}
bool TitleModule::defaultDepthCue(TitleDepthCue&)
{
    return false;
}
bool TitleModule::fogBand(TitleFogBand&)
{
    return false;
}
bool TitleModule::hazeColour(const Bus&, uint8_t&, uint8_t&, uint8_t&)
{
    return false;
}
int TitleModule::partOfDraw(const DrawCmd&)
{
    return 0;
}
int TitleModule::routineKindAt(uint32_t) const
{
    return 0;
}
bool TitleModule::isEffectPart(int) const
{
    return false;
}
double TitleModule::spareNumberA() const
{
    return 0.0;
}
double TitleModule::spareNumberB() const
{
    return 0.0;
}
int TitleModule::partOfVertex(uint32_t) const
{
    return 0;
}
bool TitleModule::partsByDraw(int) const
{
    return false;
}
uint32_t TitleModule::partAnchorPc(int) const
{
    return 0;
}
int TitleModule::partOfRecord(uint32_t, uint32_t) const
{
    return 0;
}
int TitleModule::sunKindOf(const DrawCmd&)
{
    return 0;
}
bool TitleModule::sunRecord(const SunRecordView&, SunRecord&, SunCamera&, std::string&)
{
    return false;
}
bool TitleModule::gameCamera(const Bus&, WorldCameraAnswer&)
{
    return false;
}
bool TitleModule::readCamera(const Bus&, CameraRebuild&, uint32_t)
{
    return false;
}
bool TitleModule::describeWorld(const Bus&, TitleWorld&)
{
    return false;
}
bool TitleModule::worldOverlay(const std::vector<DrawCmd>&, const std::vector<uint8_t>*, std::vector<uint8_t>&,
                               std::string&)
{
    return false;
}
bool TitleModule::keepsWorldOverlay() const
{
    return false;
}
void TitleModule::carModel(const Bus&, const CapturedTransform&, CarModelAnswer&) {}
bool TitleModule::carParts(const Bus&, const CapturedTransform&, const CarModelAnswer&, std::vector<TextureSample>&)
{
    return false;
}
bool TitleModule::primitiveColourOp(uint32_t, float&, float&)
{
    return false;
}
bool TitleModule::captureFlagA(const Bus&, CaptureRecord&)
{
    return false;
}
std::string TitleModule::registryPath() const
{
    return {};
}
std::string TitleModule::texturePackFolder() const
{
    return {};
}
std::string TitleModule::moviePackFolder() const
{
    return {};
}
bool TitleModule::worldStage(const Bus&, std::string&)
{
    return false;
}
bool TitleModule::skyRecordStage(const SkyRecord&, std::string&)
{
    return false;
}
bool TitleModule::skyDome(uint32_t, const Bus&, SkyRecord&)
{
    return false;
}
bool TitleModule::courseLight(const Bus&, TitleLight&)
{
    return false;
}
bool TitleModule::groundFor(const Bus&, GroundAnswer&)
{
    return false;
}
bool TitleModule::holdsGround(const StageFolder*, uint64_t)
{
    return false;
}
bool TitleModule::captureFlagB(const Bus&, CaptureRecord&)
{
    return false;
}
bool TitleModule::captureList(const Bus&, std::vector<uint32_t>& out)
{
    out.clear();
    return false;
}
std::string TitleModule::paletteRules() const
{
    return {};
}
std::string TitleModule::effectRules() const
{
    return {};
}
std::string TitleModule::domeDescription() const
{
    return {};
}
std::string TitleModule::courseBindings() const
{
    return {};
}
bool TitleModule::hudReplaced(const TitleMemory&, const std::vector<DrawCmd>&, const std::vector<uint8_t>*, HudRead&)
{
    return false;
}
bool TitleModule::hudNumbers(const HudDraw&, HudCanvas&)
{
    return false;
}
bool TitleModule::ownsHudRecord(const uint8_t*, std::size_t) const
{
    return false;
}
std::string TitleModule::hudStatus() const
{
    return {};
}
std::string TitleModule::hudStateName(const uint8_t*, std::size_t) const
{
    return {};
}
std::string TitleModule::describeHudView(const HudView& view) const
{
    return view.record ? hudStateName(view.record, view.recordSize) : std::string();
}
std::string TitleModule::hudReadName(const HudRead&) const
{
    return {};
}
std::vector<CaptionBand> TitleModule::captionBands(const TitleMemory&) const
{
    return {};
}
bool TitleModule::hasCaptionWords(uint64_t) const
{
    return false;
}
bool TitleModule::debugCommand(const std::string&, std::string&)
{
    return false;
}
void TitleModule::changeGame(const CameraAsk&, GameEdit&) {}
void TitleModule::editForModifiers(const std::vector<std::string>&, GameEdit&) {}
bool TitleModule::fixedView(std::array<float, 5>&)
{
    return false;
}
void TitleModule::titlePictureRects(std::vector<VramRect>& rects, uint32_t, uint32_t)
{
    rects.clear();
}
bool TitleModule::acceptsTitlePicture(uint64_t)
{
    return false;
}
bool TitleModule::worldBlock(const Bus&, WorldBlock&)
{
    return false;
}

} // namespace qv
