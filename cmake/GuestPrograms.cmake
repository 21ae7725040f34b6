# Guest programs: small console programs in C, built with the MIPS cross compiler
# into console executables that tests load and run.
find_program(QV_MIPS_CC mipsel-linux-gnu-gcc REQUIRED)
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
