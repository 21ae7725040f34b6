// The built-in commands' help, as the help command prints it after the host's own.

#include "app/debug/debug_server.h"

namespace qv {

const char* DebugServer::builtInHelp()
{
    return R"HELP(a word in double quotes keeps its spaces; a command that takes a PATH takes the rest of the line
run control
  status                 engine, frame, pause state, pc and its function, the frame that last
                         drew, and which program this is (pid, file, size, time)
  pause | run | c        stop at the next safe point / resume
  step [N]               run N frames (default 1) then pause
  runto FRAME            run until the frame counter reaches FRAME
  stepi [N]              interpreter: run N instructions then pause
  wait [FRAMES]          reply when paused, or after FRAMES frames
  settle [MAXFRAMES]     block until the host has finished building what it shows: a
                         ground meshed over frames, an atmosphere fitted on a worker
                         thread. What to do between moving the camera and taking a
                         shot, in place of guessing a number of frames
  quit                   the host exits cleanly at its next safe point
  memory                 the process's private bytes, working set, handles and window
                         objects, and its video memory on each adapter (DXGI's count)
  bp ADDR...             pause when the interpreter reaches ADDR; under the
                         recompiled engine, when an indirect jump lands there
  bp list | del ADDR | clear
  watch ADDR [LEN] [log] pause on any write in [ADDR, ADDR+LEN); `log` counts
                         instead of pausing. watch list | del ADDR | clear
state
  regs [tags]            register file (+ Seam A tags); reg NAME; setreg NAME VAL
  gte                    GTE data and control registers, and the SXY tag FIFO
  gte ops [clear]        how many of each COP2 command the guest has run
  gte lights [clear]     every distinct lighting setup the normal-colour ops ran under
  gte flags [on|off]     every FLAG read since `on`, by the pc of the command that set it and its error bits
  fn ADDR                enclosing function, its callers, lifted or not
  stack [N]              N words from $sp
  tty [N] | on | off | clear   the game's own printf output
  exec on|off|clear | exec [GAP]   interpreter: where code ran outside the boot executable,
                         as ranges, when, and whether other code was loaded over it
  exec targets PATH      interpreter: every indirect jump target seen, and every direct
                         call from the boot executable into loaded code, as tools/gen seeds
memory (hex addresses and values; counts decimal)
  mem ADDR [N]           N words   memb ADDR [N]   N bytes   words ADDR N  bare hex
  memt ADDR [N]          words with their Seam A tag and last writer pc
  w32|w16|w8 ADDR VAL    write
  find32 VAL [FROM TO]   search RAM for a word
devices
  gpu | list [cur] [FROM N] | screen PATH.bmp|.png | vram PATH.bmp|.png | vramraw PATH | ramraw PATH
                         list: the display list at the last vsync; `cur` the one being built
  renderer [NAME|next] | shot [window] PATH.bmp|.png   (windowed hosts: the backend and its output;
                         `shot window` puts the whole program in the file, `shot` the world alone)
  renderer info [batches [FROM N]]      what the active backend did: counters, the last frame's batches
  renderer info frame    d3d12: the frame's stage, sky, sun and ground, the terrain stage's load and bake
  renderer info jumps    d3d12: the last models put somewhere else - further between two pictures than
                         their title says anything moves - when, which, how far (render/object_list)
  renderer info textures [export DIR [FRAMES]]  d3d11: the title's texture pack and what of it was
                         drawn; `export` writes the textures 3D primitives sample over the next
                         FRAMES drawn frames into a store at DIR, as PNGs (modern.textures)
  unresolved (dispatch)  (rec: every indirect dispatch with no lifted body, and where from)
  settings [reload]      (windowed hosts: the graphics settings in force; reload re-reads the file)
  trace [PATH|stop]      start a GPU and scene recording here, or stop one; bare, say whether
                         one is running. What F6 does in a player, from a script and with a
                         path: a screen reached by driving the pad cannot be visited twice,
                         and a recording of it replays identically under any settings
  input                  (windowed hosts: the title's keyboard map with the person's controls
                          over it, what it could not bind, the mouse and the gamepad. The pad
                          itself - mode, sticks, motors - is `pad`)
  input context [NAME|none|auto]  which part of the game the keys are read in, by which
                         rule, and what the RAM says now; NAME holds one (docs/KEYMAP.md)
  input key NAME down|up|tap [FRAMES]  a key as if pressed, through the map; `key release`.
                         The mouse's buttons are keys: mouse_left, mouse_right, mouse_middle,
                         mouse_back, mouse_forward
  input mouse [move DX DY [FRAMES] | stop]  the mouse on its stick; counts a frame as if it
                         moved, through the person's controls (FRAMES -1 until `stop`)
  spu | cd | dma | irq | timers | mdec | bios | events | io
  mdec log [N|clear]     the last N decode commands: serial, frame begun, depth, size and
                         fingerprint, and the frames since the one before (docs/VIDEO.md)
  card [log|dir]      the memory cards: each port's card and FLAG, the kernel's status
                         byte and request, the asynchronous operation, the directory the
                         kernel holds; `log` what the card service just did; `dir` the
                         directory read off the card image itself
pad
  pad                    what is held, the pad's mode, its sticks, its motors,
                         and every command byte the game has sent it
  pad hold NAMES         hold buttons (start,cross,up,...) until released
  pad release NAMES|all
  pad press NAMES [FRAMES]   hold for FRAMES frames (default 12)
  pad stick left|right X Y   hold a stick at -1.0 .. 1.0 until moved back
  pad analog [on|off|toggle] the ANALOG button, lock or no lock
  pad log on|cfg|arm|off record the wire: `cfg` keeps every exchange but the
                         polls, `arm` records until a motor value appears and
                         then stops, so a three-frame rumble survives the rest
                         of the run.  `pad log N` shows the last N exchanges
  pad rumble S L [FRAMES] 0..255 straight to the motors, held for FRAMES frames
                         (60): a bench test of this machine's own gamepad, and
                         not evidence about any game. The game writes the motors
                         on every poll, so the value has to be reasserted
scene (Seam A capture, docs/M4.md; `scene on` attaches it at runtime)
  scene                  capture summary: frames kept, records, tag FIFO
  scene stats [cur]      last complete frame's link coverage and tag masks
  scene polys [cur] [FROM N] [all|exact|untagged|partial|wrong|stale|unlinked]
  scene poly N [cur]     one polygon in full: words, tags, records, writers, reprojection,
                         the uploads under its texels and palette, and per vertex the
                         depth-cue event its colour came out of (the pre-fog colour)
  scene face HASH [cur]  the same, for every polygon with that face hash - the name a
                         surface keeps across frames, so one can be followed
  scene mesh HASH [cur]  the same, for a whole batch
  scene writers [cur]    which stores wrote the untagged 3D vertex words
  scene uploads [FROM N] every distinct CPU->VRAM upload by content: hash, rect, source, uses
  scene tex [FROM N]     the uploads some primitive has sampled or used as a palette
  scene src X Y [N]      the upload a VRAM word's identity came from, and whether it was copied here
  scene video [N]        the last N decoded movie frames placed in VRAM (decode, fingerprint, box),
                         and the primitives that drew one as their texture,
                         and the one on display at the last vsync, or why none is
  scene pose [D]         the camera's orientation and displacement recovered from the
                         capture, with the evidence behind each (default D = 1)
  scene meshes [N]       mesh identity for the last drawing frame: faces, meshes, recurrence, largest N batches
  scene rec D:I          one GTE record with its transform and reconstruction
  scene tag ID           resolve a tag id to a record
  scene xform D:I | scene xforms D [FROM N]
  scene verts D [FROM N] | scene fogs D [FROM N]
  scene cue [D]          the frame's depth-cue ramps as tallied: each one's rule, far colour and
                         events, its events mixed as its law mixes and against it, which the
                         backends take as the atmosphere (or none), and what gave way
  scene find X Y        records that produced screen coordinate X,Y
  scene dump PATH        OBJ + text dump of the next frame that draws
  scene on | off
Depth D: 0 = the frame being captured, 1 = the last complete frame, up to 3.
`cur` reads the frame in progress instead of the last complete one.
)HELP";
}

} // namespace qv
