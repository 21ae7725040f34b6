# Lifted programs: tools/gen run on a console executable at build time, its output
# compiled into a static library that a test program or the main program links.
#
# lift_guest_program(<name>
#     GUEST <guest program> | EXE <console executable> [DEPENDS <targets>...]
#     [SEEDS <files>...] [INDIRECT <files>...] [SERIALS <texts>...] [PROGRAM <text>]
#     [EXE_NAME <file name on the disc>] [OVERLAYS <name>=<file>@<hex address>...]
#     [PARTS <n>] [NO_SYMBOLS])
# makes the target lift_<name>; its users include "lift/<name>.h" and call
# qv::lifted::<name>(). Files are taken relative to the calling CMakeLists.txt's folder.
# A guest program built here is also seeded with the text symbols of its ELF file,
# unless NO_SYMBOLS is given; the program's serial is <name> unless SERIALS are given.
set(QV_LIFT_OUTPUT_DIR ${CMAKE_BINARY_DIR}/lift)
set_property(GLOBAL PROPERTY QV_LIFT_LIBRARIES "")
find_program(QV_MIPS_NM mipsel-linux-gnu-nm REQUIRED)

function(lift_guest_program name)
  cmake_parse_arguments(LIFT "NO_SYMBOLS" "GUEST;EXE;EXE_NAME;PROGRAM;PARTS" "SEEDS;INDIRECT;SERIALS;OVERLAYS;DEPENDS" ${ARGN})
  if(LIFT_GUEST)
    set(exe ${QV_GUEST_OUTPUT_DIR}/${LIFT_GUEST}.exe)
    list(APPEND LIFT_DEPENDS guest_${LIFT_GUEST})
  elseif(LIFT_EXE)
    cmake_path(ABSOLUTE_PATH LIFT_EXE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE exe)
  else()
    message(FATAL_ERROR "lift_guest_program(${name}) needs GUEST or EXE")
  endif()
  if(NOT LIFT_PARTS)
    set(LIFT_PARTS 2)
  endif()
  set(out ${QV_LIFT_OUTPUT_DIR}/${name})
  set(args --name ${name} --exe ${exe} --out ${out} --parts ${LIFT_PARTS})
  set(inputs ${exe})
  if(LIFT_GUEST AND NOT LIFT_NO_SYMBOLS)
    set(elf ${QV_GUEST_OUTPUT_DIR}/${LIFT_GUEST}.elf)
    set(symbols ${out}/symbols.txt)
    add_custom_command(OUTPUT ${symbols}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND sh -c "\"$0\" -n \"$1\" > \"$2\"" ${QV_MIPS_NM} ${elf} ${symbols}
      DEPENDS ${elf}
      COMMENT "Listing the symbols of ${LIFT_GUEST}" VERBATIM)
    list(APPEND args --symbols ${symbols})
    list(APPEND inputs ${symbols})
  endif()
  # Seed files are named to the lift relative to the source tree, as reports show them.
  foreach(kind SEEDS INDIRECT)
    string(TOLOWER ${kind} option)
    foreach(file IN LISTS LIFT_${kind})
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
      cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      list(APPEND args --${option} ${relative})
      list(APPEND inputs ${absolute})
    endforeach()
  endforeach()
  foreach(serial IN LISTS LIFT_SERIALS)
    list(APPEND args --serial ${serial})
  endforeach()
  if(LIFT_PROGRAM)
    list(APPEND args --program ${LIFT_PROGRAM})
  endif()
  if(LIFT_EXE_NAME)
    list(APPEND args --exe-name ${LIFT_EXE_NAME})
  endif()
  foreach(overlay IN LISTS LIFT_OVERLAYS)
    string(REGEX MATCH "^([^=]+)=(.+)@([0-9A-Fa-fx]+)$" matched "${overlay}")
    if(NOT matched)
      message(FATAL_ERROR "lift_guest_program(${name}): overlay ${overlay} is not NAME=FILE@ADDRESS")
    endif()
    cmake_path(ABSOLUTE_PATH CMAKE_MATCH_2 BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE file)
    list(APPEND args --overlay ${CMAKE_MATCH_1}=${file}@${CMAKE_MATCH_3})
    list(APPEND inputs ${file})
  endforeach()

  set(sources ${out}/${name}_tables.cpp)
  math(EXPR last "${LIFT_PARTS} - 1")
  foreach(i RANGE ${last})
    list(APPEND sources ${out}/${name}_part${i}.cpp)
  endforeach()
  add_custom_command(OUTPUT ${sources} ${out}/${name}_code.h ${out}/lift/${name}.h
    COMMAND qv_gen ${args}
    DEPENDS qv_gen ${inputs}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Lifting ${name}" VERBATIM)
  add_library(lift_${name} STATIC ${sources})
  target_include_directories(lift_${name} PUBLIC ${out})
  # Lifted code calls the console's lifted-code runtime.
  target_link_libraries(lift_${name} PUBLIC qv_console)
  if(LIFT_DEPENDS)
    add_dependencies(lift_${name} ${LIFT_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_LIFT_LIBRARIES lift_${name})
endfunction()
