#include "core/quillore_module.h"

#include <gtest/gtest.h>

#include "base/text_utils.h"
#include "core/scene_parts.h"
#include "core/title_profile.h"
#include "temp_folder.h"

namespace qv {
namespace {

const char* const fontText = "font cap=720 xh=480\n"
                             "g 48 500 M 0 0 L 400 0 L 400 720 Z\n"
                             "k 48 48 -20\n";

const char* const moduleProfile = R"(# Every line of the title's module, once
objects registry=models/registry.txt
cars list=80100000 count=80100004 slots=80100008 loader=80012340 pos=10 plus=14 slot=18 present=1C model=20 bodies=0,1,2,40 kept=3 near=2048 select=8010000C paint=80100010
world_objects count=80101000 records=80101004 states=80101008 table=8010100C frames=80101010,80101014 row=80101018 lit=8010101C light=80101020 colours=80101024 scene=80101028,8010102C,80101030
world_effects trail=80102000 ribbon=80102004 sprites=80102008,8010200C,80102010 frame=80102014 shift=80102018 paused=8010201C sections=80102020,80102024,80102028 fireworks=8010202C fireworks_when=80102030,80102034,5 jet=80102038,8010203C car_halo=80102040 car_kind=44 car_modes=80102048,8010204C
world_figure places=80103000 course=80103004 record=80 model=80103008 mode=8010300C,3 second=40,80103010 when=80103014,80103018,2
world_state tick=80104000 car_camera=80104004 lens=256,160,120 canvas=320,240
world_fog far=80105000,80105004,80105008 near=1000 near_h=64
world_overlay hud_page=640,256 kept_page=704,0 fades=on
race state=80106000 racing=3 world=1,3 hud=2 lap=24 lap_ms=80106004 best_ms=80106008
hud speed=80107000 gear=80107004 rpm=80107008 place=8010700C laps=80107010 time_limit=80107014 podium=80107018,2 clock=8010701C mode=80107020,4 mph_per_unit=0.5
hud_mode 3 place map
hud_mode -1 split
hud_section index=80108000 times=80108004 records=80108008 countdown=8010800C crossed=80108010 crossed_time=80108014 crossed_record=80108018
hud_map dots=30,F0 pos=34,38
hud_fonts figures=fonts/figures.txt words=fonts/words.txt lcd=fonts/lcd.txt
world_light zones=80109000 zone_table=80109004 zone_count=10 course_end=80109008 sections=8010900C levels=80109010 level_row=80109014 track=1F0 across=1F8 along=1FC squares=80109018 op=7
world_lamps state=8010A000 record=100 index=20 index_base=8010A004 tail=F0 brake=40 night=8010A008 flare=48 ring=50 jet=60,64,68 glow=6C mirror=4
sky dome=8010B000 fade=1F800010 metres_per_unit=2.5
sun lights=8010B004
light rgbc=primitive ops=1E,20,3F
world sky_gradient writer=80020000-80020400
world terrain_ground writer=80030000-80030800
world_cut move=2.5 turn=15
camera rot=8010C000 pos=8010C020 pos_offset=1,2,3 pos_scale=4
camera_rig car=8010D000 place=10 view=20:4 pitch=24 yaw=28 roll=2C body_pitch=30 body_roll=34 roll_shake=38 wheels=3C wheelbase=40 track=44 roll_div=48 angles=8010D004 atan=8010D008 chase_roll=4C crawl=50 eye_less=8,C
camera_eyes chase=0,-200,-600 car=0,-50,10 crawl_below=-30 chase_crawl=12 car_crawl=4
world_car place=10 offset=1C body=28 pitch=34 yaw=38 roll=3C body_pitch=40 body_roll=44 steer=48 spin=4C rear_axis=50 pair_clut=54 heights=100 road=140 air=150 wheelbase=160 track=164 sprung_pitch=168 sprung_roll=16C nodes=body,rear,front_left,front_right
world_flyby mode=8010E000 modes=1,2,3 lens=8010E004 shot=8010E008 screens=2/1,2/3 figures=3
world_intro step=8010F000 from=1 steps=8 screens=1/0
world_mirror on=80110000 may=80110004 off=80110008 mode=8011000C slide=80110010 turn=400 scale=0.75 lens=128,80,60 view=200,16,304,64 backing=198,14,306,66 colour=10,20,30
world_replay table=80111000 course_end=80111004 track=10 record=40 kind=20 section=24 lens=28 zoom=2 distance=80111008
screens group=80112000 entry=80112002 world=1/2,1/3 hud=1/3 course=1/FFFF
)";

class QuilloreDirectivesTest : public testing::Test {
protected:
    test::TempFolder folder;

    // The error text of one line read by a fresh module; "taken" when the line is good.
    std::string lineError(const std::string& line)
    {
        QuilloreModule module(folder.root().string());
        return lineError(module, line);
    }
    static std::string lineError(QuilloreModule& module, const std::string& line)
    {
        std::string error;
        if (!module.readDirective(splitWords(line.c_str()), error))
            return "not the module's";
        return error.empty() ? "taken" : error;
    }
};

TEST_F(QuilloreDirectivesTest, EveryKeywordIsReadThroughTheProfile)
{
    for (const char* name : {"fonts/figures.txt", "fonts/words.txt", "fonts/lcd.txt"})
        folder.write(name, fontText);
    const std::string root = folder.root().string();
    QuilloreModule module(root);
    TitleProfile profile;
    profile.titleModule = &module;
    std::string error;
    ASSERT_TRUE(profile.read(folder.write("module.profile", moduleProfile), &error)) << error;
    EXPECT_EQ(profile.directives, 32u);
    EXPECT_EQ(profile.unrecognised, 0u);
    EXPECT_EQ(profile.malformed, 0u) << profile.firstMalformed;

    EXPECT_EQ(module.registryPath(), root + "/models/registry.txt");
    EXPECT_EQ(module.cars.loader, 0x80012340u);
    EXPECT_EQ(module.cars.bodies, 0x7u) << "0x40 is too large to be a bit of the set";
    EXPECT_EQ(module.cars.kept, 0x8u);
    EXPECT_EQ(module.cars.near, 2048);
    EXPECT_EQ(module.cars.paint, 0x80100010u);
    EXPECT_EQ(module.courseObjects.frames[1], 0x80101014u);
    EXPECT_EQ(module.courseObjects.scene[2], 0x80101030u);
    EXPECT_EQ(module.courseEffects.fireworksWhen[2], 5u);
    EXPECT_EQ(module.courseEffects.carModes[1], 0x8010204Cu);
    EXPECT_EQ(module.courseEffects.carKind, 0x44u);
    EXPECT_EQ(module.figure.secondOffset, 0x40u);
    EXPECT_EQ(module.figure.whenValue, 2u);
    EXPECT_EQ(module.worldState.lensCx, 160.0f);
    EXPECT_EQ(module.worldState.canvasHeight, 240u);
    EXPECT_EQ(module.fog.far[2], 0x80105008u);
    EXPECT_EQ(module.fog.nearH, 64);
    EXPECT_TRUE(module.keepsWorldOverlay());
    EXPECT_TRUE(module.overlay.fades);
    EXPECT_EQ(module.overlay.hudPage.x, 640);
    EXPECT_TRUE(module.overlay.keptPage.given);
    EXPECT_FALSE(module.overlay.cardPage.given);
    EXPECT_EQ(module.race.worldSet, 0xAu);
    EXPECT_EQ(module.race.hudSet, 0x4u);
    EXPECT_EQ(module.race.lap, 0x24u);
    EXPECT_EQ(module.hud.podiumIndex, 2u);
    EXPECT_EQ(module.hud.modeValue, 4u);
    EXPECT_EQ(module.hud.mphPerUnit, 0.5f);
    EXPECT_EQ(module.hudModes, (HudModeTable{{-1, 0x40}, {3, 0x9}}));
    EXPECT_EQ(module.hudSections.crossedRecord, 0x80108018u);
    EXPECT_EQ(module.hudMap.dotMask, 0xF0u);
    EXPECT_EQ(module.hudMap.positionOffsets[1], 0x38u);
    for (const HudFont* font : {&module.figuresFont, &module.wordsFont, &module.lcdFont}) {
        EXPECT_TRUE(font->loaded());
        EXPECT_EQ(font->cap, 720.0f);
    }
    EXPECT_EQ(module.lcdFont.path, root + "/fonts/lcd.txt");
    EXPECT_EQ(module.worldLight.along, 0x1FCu);
    EXPECT_EQ(module.worldLight.op, 7u);
    EXPECT_EQ(module.lamps.jet[2], 0x68u);
    EXPECT_TRUE(module.lamps.jetGiven);
    EXPECT_TRUE(module.lamps.glowGiven);
    EXPECT_EQ(module.lamps.mirror, 4u);
    EXPECT_EQ(module.sky.fade, 0x1F800010u);
    EXPECT_EQ(module.sky.metresPerUnit, 2.5f);
    EXPECT_EQ(module.sunLights, 0x8010B004u);
    float unused = 0;
    EXPECT_TRUE(module.primitiveColourOp(0x1E, unused, unused));
    EXPECT_TRUE(module.primitiveColourOp(0x3F, unused, unused));
    EXPECT_FALSE(module.primitiveColourOp(0x1F, unused, unused));
    EXPECT_EQ(module.routineKindAt(0x80020000), 4);
    EXPECT_EQ(module.routineKindAt(0x800307FF), 8);
    EXPECT_EQ(module.cut.turn, 15.0);
    EXPECT_EQ(module.camera.positionOffset[2], 3.0);
    EXPECT_EQ(module.camera.positionScale, 4.0);
    EXPECT_EQ(module.rig.viewOffset, 0x20u);
    EXPECT_EQ(module.rig.viewBit, 4u);
    EXPECT_EQ(module.rig.eyeLessZ, 0xCu);
    EXPECT_TRUE(module.rig.eyes.given);
    EXPECT_EQ(module.rig.eyes.chase[2], -600.0);
    EXPECT_EQ(module.rig.eyes.crawlBelow, -30);
    EXPECT_EQ(module.worldCar.sprungRoll, 0x16Cu);
    EXPECT_EQ(module.worldCar.nodes[3], "front_right");
    EXPECT_EQ(module.flyby.modes, 0xEu);
    EXPECT_EQ(module.flyby.figures, 0x8u);
    EXPECT_EQ(module.flyby.screens, (ScreenList{0x20001, 0x20003}));
    EXPECT_EQ(module.intro.from, 1u);
    EXPECT_EQ(module.intro.screens, (ScreenList{0x10000}));
    EXPECT_EQ(module.mirror.turn, 0x400u);
    EXPECT_EQ(module.mirror.scale, 0.75f);
    EXPECT_EQ(module.mirror.backing[3], 66.0f);
    EXPECT_EQ(module.mirror.colour[2], 30);
    EXPECT_EQ(module.replay.zoom, 2u);
    EXPECT_EQ(module.replay.distance, 0x80111008u);
    EXPECT_EQ(module.screens.world, (ScreenList{0x10002, 0x10003}));
    EXPECT_EQ(module.screens.course, (ScreenList{0x1FFFF}));
    EXPECT_EQ(module.domeDescription(), "the sky dome by its drawing routines (1 ranges)");
}

TEST_F(QuilloreDirectivesTest, BadLinesGiveTheirTexts)
{
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"Race state=80106000", "not the module's"},
        {"anchor tex=1", "not the module's"},
        {"objects", "objects: registry=PATH"},
        {"objects registry=", "objects: registry=PATH"},
        {"objects registry=a b", "objects: registry=PATH"},
        {"cars list=80100000 bodies=1 count", "cars: list=ADDR count=ADDR slots=ADDR loader=PC pos=OFF [plus=OFF] "
                                              "slot=OFF present=OFF model=OFF bodies=P,... kept=P,... [near=UNITS] "
                                              "[select=ADDR paint=ADDR]"},
        {"cars list=1 count=2 slots=3 loader=4 near=0 bodies=1",
         "cars: list=ADDR count=ADDR slots=ADDR loader=PC pos=OFF [plus=OFF] slot=OFF present=OFF model=OFF "
         "bodies=P,... kept=P,... [near=UNITS] [select=ADDR paint=ADDR]"},
        {"cars list=1 count=2 slots=3 loader=4 bodies=40", "cars: list, count, slots, loader and bodies are needed"},
        {"cars", "cars: list, count, slots, loader and bodies are needed"},
        {"world_objects frames=1", "world_objects: count=ADDR records=ADDR states=ADDR table=ADDR frames=ADDR,ADDR "
                                   "row=ADDR [lit=ADDR light=ADDR colours=ADDR scene=ADDR,ADDR,ADDR] (hexadecimal)"},
        {"world_objects count=1 records=2 states=3 table=4 frames=5,0 row=6",
         "world_objects: count, records, states, table, frames and row are needed"},
        {"world_effects sprites=1,2", "world_effects: trail=ADDR ribbon=ADDR sprites=ADDR,ADDR,ADDR frame=ADDR "
                                      "shift=ADDR paused=ADDR sections=ADDR,ADDR,ADDR fireworks=ADDR "
                                      "fireworks_when=ADDR,ADDR,ADDR jet=ADDR,ADDR car_halo=ADDR car_kind=OFFSET "
                                      "car_modes=ADDR,ADDR (hexadecimal)"},
        {"world_effects trail=1 sprites=1,2,3 frame=4", "world_effects: trail, sprites, frame and shift are needed"},
        {"world_figure", "world_figure: places, course, a record of at least 0x40 bytes, model and mode are needed"},
        {"world_figure places=80103000 course=80103004 record=3F model=80103008 mode=8010300C,3",
         "world_figure: places, course, a record of at least 0x40 bytes, model and mode are needed"},
        {"world_figure places=80103000 course=80103004 record=7F model=80103008 mode=8010300C,3 second=40,80103010 "
         "when=80103014,80103018,2",
         "world_figure: a second figure's record within the course's, its model slot, and the table and row it is "
         "drawn by (`when`)"},
        {"world_figure mode=1", "world_figure: places=ADDR course=ADDR record=N model=ADDR mode=ADDR,N "
                                "[second=OFF,ADDR when=TABLE,ROW,N] (hexadecimal)"},
        {"world_state tick=1000", "world_state: tick=ADDR car_camera=ADDR (in RAM) lens=H,CX,CY canvas=W,H"},
        {"world_state lens=0,1,1", "world_state: tick=ADDR car_camera=ADDR (in RAM) lens=H,CX,CY canvas=W,H"},
        {"world_state tick=80104000 car_camera=80104004 lens=256,160,120",
         "world_state: tick, car_camera, lens and canvas are needed"},
        {"world_fog far=80105000,80105004", "world_fog: far=R,G,B (addresses, hexadecimal) near=A near_h=H (decimal)"},
        {"world_fog far=80105000,80105004,1000 near=1 near_h=1",
         "world_fog: far's three words in RAM, near and near_h, are needed"},
        {"world_overlay card_page=0,0", "world_overlay: hud_page or kept_page is needed"},
        {"world_overlay hud_page=1024,0", "world_overlay: hud_page=X,Y [kept_page=X,Y] [card_page=X,Y] (texture "
                                          "pages in VRAM, decimal) [fades=on|off]"},
        {"world_overlay hud_page=0,0 fades=maybe", "world_overlay: hud_page=X,Y [kept_page=X,Y] [card_page=X,Y] "
                                                   "(texture pages in VRAM, decimal) [fades=on|off]"},
        {"race state=80106000 lap=24 lap_ms=80106004 best_ms=6008",
         "race: state, lap_ms and best_ms in RAM, and lap, are needed"},
        {"race stage=1", "race: state=ADDR racing=N [world=N,...] [hud=N,...] lap=OFF lap_ms=ADDR best_ms=ADDR "
                         "(hexadecimal)"},
        {"hud speed=1C mph_per_unit=0", "hud: speed= gear= rpm= place= laps= time_limit= podium=TABLE,INDEX clock= "
                                        "mode=ADDR,N (hexadecimal) mph_per_unit=K"},
        {"hud gear=1 mph_per_unit=1", "hud: speed and mph_per_unit are needed"},
        {"hud_mode 3x place", "hud_mode MODE ELEMENT... (a decimal race mode, a line a mode; elements: place record "
                              "limit map engine)"},
        {"hud_mode 3", "hud_mode MODE ELEMENT... (a decimal race mode, a line a mode; elements: place record limit "
                       "map engine)"},
        {"hud_mode 3 place lap", "hud_mode MODE ELEMENT... (a decimal race mode, a line a mode; elements: place "
                                 "record limit map engine)"},
        {"hud_section index=1000", "hud_section: index= times= records= countdown= crossed= crossed_time= "
                                   "crossed_record= (addresses in RAM, hexadecimal)"},
        {"hud_section index=80108000", "hud_section: every word is needed"},
        {"hud_map dots=30", "hud_map: dots=OFF,MASK pos=OFF,OFF (hexadecimal)"},
        {"hud_map", "taken"},
        {"hud_fonts", "taken"},
        {"hud_fonts numbers=a.txt", "hud_fonts: figures=FILE words=FILE lcd=FILE"},
        {"hud_fonts lcd", "hud_fonts: figures=FILE words=FILE lcd=FILE"},
        {"world_light track=1FD", "world_light: an offset past the record's first 0x200 bytes, which are what is read"},
        {"world_light", "world_light: zones, course_end, sections, levels and level_row in RAM, and track, are needed"},
        {"world_light zones=x", "world_light: zones= zone_table= zone_count= course_end= sections= levels= "
                                "level_row= track= across= along= squares= op= (hexadecimal)"},
        {"world_lamps state=8010A000 record=200 index=0 index_base=8010A004 tail=1FD night=8010A008",
         "world_lamps: state, index_base and night in RAM, a record's size, and offsets within the car's record and "
         "the state's"},
        {"world_lamps state=8010A000 record=100 index_base=8010A004 tail=F0 night=8010A008 mirror=10",
         "world_lamps: state, index_base and night in RAM, a record's size, and offsets within the car's record and "
         "the state's"},
        {"world_lamps jet=1,2", "world_lamps: state= record= index= index_base= tail= brake= night= [flare= ring=] "
                                "[mirror=] [jet=MODEL,BRIGHT,SPARKS glow=OFF] (hexadecimal)"},
        {"world_lamps state=8010A000 record=200 index=0 index_base=8010A004 tail=1FC night=8010A008", "taken"},
        {"sky", "sky: dome=ADDR"},
        {"sky dome=1000", "sky: dome=ADDR, in RAM"},
        {"sky dome=8010B000 fade=zz", "sky: fade=ADDR"},
        {"sky dome=8010B000 colour=1", "sky: dome=ADDR fade=ADDR metres_per_unit=M"},
        {"sky dome=8010B000 fade", "sky: dome=ADDR fade=ADDR metres_per_unit=M"},
        {"sun", "sun: lights=ADDR, in RAM"},
        {"sun lights=1F800000", "sun: lights=ADDR, in RAM"},
        {"sun lights=8010B004 more", "sun: lights=ADDR, in RAM"},
        {"light rgbc=primitive ops=1E,40", "light: an op is a GTE command code, 00-3F"},
        {"light rgbc=primitive ops=1E,", "light: rgbc=primitive ops=OP,... (hexadecimal command codes)"},
        {"light rgbc=model ops=1E", "light: rgbc=primitive ops=OP,... (hexadecimal command codes)"},
        {"world sky_gradient writer=80010000-80010000", "world: writer=START-END, hexadecimal, END excluded"},
        {"world sky_gradient writer=80010000", "world: writer=START-END, hexadecimal, END excluded"},
        {"world sun_body writer=80010000-80010100",
         "world: sun_body is not a class of the world's (the ground's or the sky's)"},
        {"world stars writer=80010000-80010100", "world: CLASS writer=START-END"},
        {"world SKY_GRADIENT writer=80010000-80010100", "taken"},
        {"world sky_gradient", "world: CLASS writer=START-END"},
        {"world_cut move=2", "world_cut: move=METRES turn=DEGREES, both more than 0"},
        {"world_cut step=2", "world_cut: move=METRES turn=DEGREES"},
        {"camera rot=zz", "camera: rot=ADDR (hexadecimal)"},
        {"camera pos=", "camera: pos=ADDR (hexadecimal)"},
        {"camera pos_offset=1,2", "camera: pos_offset=X,Y,Z"},
        {"camera pos_scale=0", "camera: pos_scale=S, positive"},
        {"camera lens=1", "camera: rot=ADDR pos=ADDR [pos_offset=X,Y,Z] [pos_scale=S]"},
        {"camera", "taken"},
        {"camera rot=8010C000 pos", "camera: rot=ADDR pos=ADDR [pos_offset=X,Y,Z] [pos_scale=S]"},
        {"camera_rig view=20", "camera_rig: car= place= view=OFF:BIT pitch= yaw= roll= body_pitch= body_roll= "
                               "roll_shake= wheels= wheelbase= track= roll_div= angles= atan= [eye_less=X,Z] "
                               "(hexadecimal)"},
        {"camera_rig car=8010D000 place=10 view=20:4 wheels=3C wheelbase=40 track=44 angles=1 atan=8010D008 "
         "chase_roll=4C",
         "camera_rig: car, place, view, wheels, wheelbase, track, chase_roll, crawl, angles and atan are needed, car "
         "and atan in RAM"},
        {"camera_eyes chase=0,0,0 car=0,0,0 crawl_below=1 chase_crawl=2",
         "camera_eyes: chase=X,Y,Z car=X,Y,Z crawl_below=N chase_crawl=N car_crawl=N (the camera's units, decimal)"},
        {"world_car nodes=a,b,c", "world_car: place= offset= body= pitch= yaw= roll= body_pitch= body_roll= steer= "
                                  "spin= rear_axis= pair_clut= [heights= road= air= wheelbase= track= sprung_pitch= "
                                  "sprung_roll=] (hexadecimal) nodes=BODY,REAR,FRONT_LEFT,FRONT_RIGHT"},
        {"world_car nodes=a,,c,d", "world_car: place= offset= body= pitch= yaw= roll= body_pitch= body_roll= steer= "
                                   "spin= rear_axis= pair_clut= [heights= road= air= wheelbase= track= sprung_pitch= "
                                   "sprung_roll=] (hexadecimal) nodes=BODY,REAR,FRONT_LEFT,FRONT_RIGHT"},
        {"world_car place=10 body=28 yaw=38 steer=48", "world_car: place, body, yaw, steer, spin and the four nodes "
                                                       "are needed"},
        {"world_car place=1F4 body=28 yaw=38 steer=48 spin=4C nodes=a,b,c,d", "taken"},
        {"world_car place=1F5 body=28 yaw=38 steer=48 spin=4C nodes=a,b,c,d",
         "world_car: an offset past the record's first bytes, which are what is read"},
        {"world_car place=10 body=28 yaw=38 steer=48 spin=4C nodes=a,b,c,d heights=100",
         "world_car: heights, road, air, wheelbase, track, sprung_pitch and sprung_roll go together"},
        {"world_car place=10 body=28 yaw=38 steer=48 spin=4C nodes=a,b,c,d heights=1CD road=140 air=150 "
         "wheelbase=160 track=164 sprung_pitch=168 sprung_roll=16C",
         "world_car: a grounding word past the record's first bytes, which are what is read"},
        {"world_flyby mode=8010E000 modes=1,2 lens=8010E004 shot=8010E008 screens=2/1 figures=3",
         "world_flyby: figures names a value modes does not"},
        {"world_flyby mode=8010E000 modes=1,2,3 lens=8010E004 shot=8010E008 screens=2/1 figures=3", "taken"},
        {"world_flyby mode=8010E002", "world_flyby: mode=ADDR modes=N,... lens=ADDR shot=ADDR (words) "
                                      "screens=G/E,... [figures=N,...] (hexadecimal)"},
        {"world_flyby modes=20", "world_flyby: mode=ADDR modes=N,... lens=ADDR shot=ADDR (words) screens=G/E,... "
                                 "[figures=N,...] (hexadecimal)"},
        {"world_flyby mode=8010E000 modes=1", "world_flyby: mode, modes, lens, shot and screens are needed"},
        {"world_intro step=8010F000 from=5 steps=5 screens=1/0", "world_intro: from must be below steps"},
        {"world_intro step=8010F000 steps=5", "world_intro: step, steps and screens are needed"},
        {"world_intro step=8010F002", "world_intro: step=ADDR (a word) [from=N] steps=N screens=G/E,... "
                                      "(hexadecimal)"},
        {"world_mirror on=80110000 may=80110004 off=80110008 mode=8011000C slide=80110010 lens=128,80,60 "
         "view=200,16,304,64",
         "taken"},
        {"world_mirror colour=256,0,0", "world_mirror: on=ADDR may=ADDR off=ADDR mode=ADDR slide=ADDR lens=H,CX,CY "
                                        "view=X0,Y0,X1,Y1 backing=X0,Y0,X1,Y1 colour=R,G,B [turn=N] [scale=S]"},
        {"world_mirror on=80110000 may=80110004 off=80110008 mode=8011000C slide=80110010 lens=128,80,60 "
         "view=200,16,200,64",
         "world_mirror: the five words in RAM, a lens, and a window with an area are needed"},
        {"world_replay table=80111000 course_end=80111004 track=10 record=28 kind=20 section=24 lens=28",
         "world_replay: table and course_end in RAM, track, and a record's size and the offsets of its kind, section "
         "and lens within it"},
        {"world_replay size=1", "world_replay: table=ADDR course_end=ADDR track=OFF record=N kind=OFF section=OFF "
                                "lens=OFF [zoom=K distance=ADDR] (hexadecimal)"},
        {"screens group=80112000 entry=80112002 world=1/10000", "screens: group=ADDR entry=ADDR (halfwords) "
                                                                "world=G/E,... [hud=G/E,...] [course=G/E,...] "
                                                                "(hexadecimal)"},
        {"screens group=80112001", "screens: group=ADDR entry=ADDR (halfwords) world=G/E,... [hud=G/E,...] "
                                   "[course=G/E,...] (hexadecimal)"},
        {"screens group=80112000 entry=80112002 world=1/", "screens: group=ADDR entry=ADDR (halfwords) "
                                                           "world=G/E,... [hud=G/E,...] [course=G/E,...] "
                                                           "(hexadecimal)"},
        {"screens group=80112000 hud=1/2", "screens: group, entry and world are needed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineError(c.line), c.error) << c.line;
}

TEST_F(QuilloreDirectivesTest, TheLoaderCountsTheModulesBadLines)
{
    QuilloreModule module(folder.root().string());
    TitleProfile profile;
    profile.titleModule = &module;
    std::string error;
    ASSERT_TRUE(profile.read(folder.write("bad.profile", "sky\nsun\nrace_state 1\nworld_cut move=1 turn=1\n"), &error));
    EXPECT_EQ(profile.directives, 4u);
    EXPECT_EQ(profile.malformed, 2u);
    EXPECT_EQ(profile.unrecognised, 1u);
    EXPECT_EQ(profile.firstMalformed, "sky: dome=ADDR");
}

TEST_F(QuilloreDirectivesTest, AWholeLineInErrorKeepsNothing)
{
    QuilloreModule module(folder.root().string());
    EXPECT_EQ(lineError(module, "hud speed=1C mph_per_unit=2"), "taken");
    EXPECT_EQ(lineError(module, "hud speed=20 gear=4 mph_per_unit=0"), lineError("hud mph_per_unit=0"));
    EXPECT_EQ(module.hud.speed, 0x1Cu);
    EXPECT_EQ(module.hud.gear, 0u);
    // A later good line replaces the earlier values as a whole.
    EXPECT_EQ(lineError(module, "hud speed=30 rpm=8 mph_per_unit=1"), "taken");
    EXPECT_EQ(module.hud.speed, 0x30u);
    EXPECT_EQ(module.hud.rpm, 8u);
    EXPECT_EQ(module.hud.mphPerUnit, 1.0f);

    EXPECT_EQ(lineError(module, "world_overlay hud_page=64,0"), "taken");
    EXPECT_NE(lineError(module, "world_overlay fades=on kept_page=2000,0"), "taken");
    EXPECT_TRUE(module.overlay.fades) << "fades is kept as it is read";
    EXPECT_EQ(module.overlay.hudPage.x, 64);
    EXPECT_FALSE(module.overlay.keptPage.given);
}

TEST_F(QuilloreDirectivesTest, AnAsReadLineKeepsWhatItReadBeforeItsError)
{
    QuilloreModule module(folder.root().string());
    EXPECT_NE(lineError(module, "world_cut move=2"), "taken");
    EXPECT_EQ(lineError(module, "world_cut turn=15"), "taken");
    EXPECT_EQ(module.cut.move, 2.0);

    EXPECT_NE(lineError(module, "race state=80106000 racing=3 world=1,40,3 hud=2 lap=zz"), "taken");
    EXPECT_EQ(module.race.state, 0x80106000u);
    EXPECT_EQ(module.race.worldSet, 0xAu);
    EXPECT_EQ(module.race.hudSet, 0x4u);
    EXPECT_NE(lineError(module, "race world=5 world=2"), "taken");
    EXPECT_EQ(module.race.worldSet, 0x4u) << "a second world word replaces the first set";

    EXPECT_NE(lineError(module, "world_state tick=1000 car_camera=80104004"), "taken");
    EXPECT_EQ(module.worldState.tick, 0x1000u) << "a value outside RAM is stored all the same";
    EXPECT_EQ(module.worldState.carCamera, 0u) << "the words after the refused one are not read";

    EXPECT_EQ(lineError(module, "camera pos_scale=0"), "camera: pos_scale=S, positive");
    EXPECT_EQ(module.camera.positionScale, 1.0);
    EXPECT_EQ(lineError(module, "camera pos_scale=2 rot=8010C000"), "taken");
    EXPECT_EQ(module.camera.positionScale, 2.0);
    EXPECT_EQ(lineError(module, "camera pos=8010C020"), "taken");
    EXPECT_EQ(module.camera.rotation, 0x8010C000u) << "a later line changes only the keys it names";

    EXPECT_EQ(lineError(module, "light rgbc=primitive ops=1E,40,20"), "light: an op is a GTE command code, 00-3F");
    float unused = 0;
    EXPECT_TRUE(module.primitiveColourOp(0x1E, unused, unused));
    EXPECT_FALSE(module.primitiveColourOp(0x20, unused, unused));

    EXPECT_EQ(lineError(module, "sky dome=8010B000"), "taken");
    EXPECT_EQ(lineError(module, "sky metres_per_unit=3"), "taken") << "the dome stored earlier counts";
}

TEST_F(QuilloreDirectivesTest, TheRigAndItsEyesAreKeptApart)
{
    QuilloreModule module(folder.root().string());
    const std::string rig = "camera_rig car=8010D000 place=10 view=20:4 wheels=3C wheelbase=40 track=44 "
                            "angles=8010D004 atan=8010D008 chase_roll=4C crawl=50";
    EXPECT_EQ(lineError(module, "camera_eyes chase=1,2,3 car=4,5,6 crawl_below=7 chase_crawl=8 car_crawl=9"), "taken");
    EXPECT_EQ(lineError(module, rig), "taken");
    EXPECT_TRUE(module.rig.eyes.given) << "a rig line leaves the eyes";
    EXPECT_EQ(module.rig.eyes.carCrawl, 9);
    EXPECT_NE(lineError(module, "camera_rig car=8010E000 place=10 view=20:4 wheels=3C wheelbase=40 track=44 "
                                "angles=8010D004 atan=8010D008 chase_roll=4C"),
              "taken");
    EXPECT_EQ(module.rig.car, 0x8010D000u) << "a refused rig keeps the earlier one";
    EXPECT_EQ(lineError(module, "camera_eyes chase=0,0,1 car=0,0,2 crawl_below=0 chase_crawl=0 car_crawl=0"), "taken");
    EXPECT_EQ(module.rig.crawl, 0x50u) << "an eyes line leaves the rig's words";
    EXPECT_EQ(module.rig.eyes.car[2], 2.0);
}

TEST_F(QuilloreDirectivesTest, ListsTablesAndFontsGrowLineByLine)
{
    folder.write("figures.txt", fontText);
    QuilloreModule module(folder.root().string());
    EXPECT_EQ(lineError(module, "world terrain_ground writer=80010000-80010100"), "taken");
    EXPECT_EQ(lineError(module, "world sky_clouds writer=80010080-80010200"), "taken");
    EXPECT_EQ(module.routineKindAt(0x80010080), 8) << "the first line holding the address wins";
    EXPECT_EQ(module.routineKindAt(0x80010100), 7);
    EXPECT_EQ(module.partOfVertex(0x80010100), 7);
    EXPECT_EQ(module.routineKindAt(0x80010200), 0) << "the end is excluded";

    EXPECT_EQ(lineError(module, "hud_mode 3 place map"), "taken");
    EXPECT_EQ(lineError(module, "hud_mode 3 record"), "taken");
    EXPECT_EQ(module.hudModes, (HudModeTable{{3, 0x2}}));

    const std::string missing = folder.root().string() + "/missing.txt";
    EXPECT_EQ(lineError(module, "hud_fonts figures=figures.txt words=missing.txt lcd=figures.txt"),
              "hud_fonts: cannot open " + missing);
    EXPECT_TRUE(module.figuresFont.loaded()) << "fonts loaded by earlier words stay";
    EXPECT_FALSE(module.lcdFont.loaded()) << "the words after the failure are not read";
}

} // namespace
} // namespace qv
