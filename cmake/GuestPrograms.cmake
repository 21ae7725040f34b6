# Guest programs: small console programs in C, built with the MIPS cross compiler
# into console executables that tests load and run.
find_program(QV_MIPS_CC mipsel-linux-gnu-gcc REQUIRED)
find_program(QV_MIPS_OBJCOPY mipsel-linux-gnu-objcopy REQUIRED)
set(QV_GUEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/guest)
set(QV_GUEST_FLAGS -march=r3000 -mno-abicalls -fno-pic -G0 -msoft-float -O2
  -ffreestanding -fno-builtin -fno-asynchronous-unwind-tables -Wall -Wextra)
set(QV_GUEST_LINK_FLAGS -nostdlib -static -no-pie -Wl,--build-id=none
  -T ${CMAKE_SOURCE_DIR}/tests/guest/guest.ld)
add_custom_target(qv_guest_programs ALL)

# add_guest_program(NAME SOURCES...) makes guest/NAME.elf and guest/NAME.exe.
function(add_guest_program name)
  set(sources "")
  # The headers beside the sources and those shared by every guest program.
  file(GLOB headers ${CMAKE_SOURCE_DIR}/tests/guest/*.h)
  foreach(src IN LISTS ARGN)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    cmake_path(GET src PARENT_PATH folder)
    file(GLOB beside ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${beside})
  endforeach()
  set(crt0 ${CMAKE_SOURCE_DIR}/tests/guest/crt0.S)
  set(elf ${QV_GUEST_OUTPUT_DIR}/${name}.elf)
  set(exe ${QV_GUEST_OUTPUT_DIR}/${name}.exe)
  add_custom_command(OUTPUT ${elf}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_GUEST_OUTPUT_DIR}
    COMMAND ${QV_MIPS_CC} ${QV_GUEST_FLAGS} ${QV_GUEST_LINK_FLAGS} -o ${elf} ${crt0} ${sources}
    DEPENDS ${crt0} ${sources} ${headers} ${CMAKE_SOURCE_DIR}/tests/guest/guest.ld
    COMMENT "Building guest program ${name}" VERBATIM)
  add_custom_command(OUTPUT ${exe}
    COMMAND qv_psxexe ${elf} ${exe}
    DEPENDS ${elf} qv_psxexe
    COMMENT "Making console executable ${name}.exe" VERBATIM)
  add_custom_target(guest_${name} DEPENDS ${exe})
  add_dependencies(qv_guest_programs guest_${name})
endfunction()

# add_guest_overlay(NAME PROGRAM <guest program> ENTRY <function> LINKER <script> SOURCES...)
# makes guest/NAME.elf and guest/NAME.bin, the raw code and data a program loads at the
# script's address; the overlay calls the program's functions at their addresses in its ELF.
function(add_guest_overlay name)
  cmake_parse_arguments(OVERLAY "" "PROGRAM;ENTRY;LINKER" "SOURCES" ${ARGN})
  set(sources "")
  foreach(src IN LISTS OVERLAY_SOURCES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  file(GLOB headers ${CMAKE_SOURCE_DIR}/tests/guest/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/${OVERLAY_LINKER})
  set(program ${QV_GUEST_OUTPUT_DIR}/${OVERLAY_PROGRAM}.elf)
  set(elf ${QV_GUEST_OUTPUT_DIR}/${name}.elf)
  set(bin ${QV_GUEST_OUTPUT_DIR}/${name}.bin)
  add_custom_command(OUTPUT ${elf} ${bin}
    COMMAND ${QV_MIPS_CC} ${QV_GUEST_FLAGS} -nostdlib -static -no-pie -Wl,--build-id=none -T ${script}
      -Wl,--just-symbols=${program} -Wl,-e,${OVERLAY_ENTRY} -o ${elf} ${sources}
    COMMAND ${QV_MIPS_OBJCOPY} -O binary ${elf} ${bin}
    DEPENDS ${sources} ${headers} ${script} ${program}
    COMMENT "Building guest overlay ${name}" VERBATIM)
  add_custom_target(guest_${name} DEPENDS ${bin})
  add_dependencies(guest_${name} guest_${OVERLAY_PROGRAM})
  add_dependencies(qv_guest_programs guest_${name})
endfunction()
