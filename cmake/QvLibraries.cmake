# One static library per source folder. Sources are picked up by glob so that a new
# file needs no edit here; a folder without sources yet is an interface library.
set(QV_FOLDERS platform base formats cpu console core world render model app)
# Each folder's level, from the bottom; render and model share one and keep apart. The
# modern world's data (world) needs no device and sits below the drawing (render).
set(QV_LEVEL_platform 0)
set(QV_LEVEL_base 1)
set(QV_LEVEL_formats 2)
set(QV_LEVEL_cpu 3)
set(QV_LEVEL_console 4)
set(QV_LEVEL_core 5)
set(QV_LEVEL_world 6)
set(QV_LEVEL_render 7)
set(QV_LEVEL_model 7)
set(QV_LEVEL_app 8)

# Libraries and test programs compile their sources in batches (one compile for a few files
# that share most of their headers); a batch stays small so that a change rebuilds little.
# The batches are written here rather than by CMake's own batched build, whose batches name
# each source by its absolute path: a clone in another folder (CI's) would then miss the
# compiler cache for every batch. These name each source relative to the batch, so a clone's
# batches preprocess to the same text wherever it stands.
option(QV_UNITY "Compile the libraries and tests in batches of sources" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "Sources in one batch of a batched compile")
function(qv_unity target)
  if(QV_UNITY)
    # In a batch a source is no longer the main file, and GCC then warns of every type that
    # uses one of the file's own (anonymous namespace) types, as it would in a header.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # Written once the folder has given the target all its sources and their properties.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qv_write_batches ${target})")
  endif()
endfunction()

# Writes a target's batches of C++ and of C sources (a file marked SKIP_UNITY_BUILD_INCLUSION
# compiles alone) and compiles the batches in place of their sources.
function(qv_write_batches target)
  get_target_property(sources ${target} SOURCES)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/batches/${target})
  foreach(language cpp c)
    set(text "")
    set(count 0)
    set(index 0)
    set(batches "")
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT path MATCHES "\\.${language}$" OR skip)
        continue()
      endif()
      file(RELATIVE_PATH relative ${folder} ${path})
      string(APPEND text "#include \"${relative}\"\n")
      set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR count "${count} + 1")
      if(count EQUAL QV_UNITY_BATCH)
        file(CONFIGURE OUTPUT ${folder}/batch_${index}.${language} CONTENT "${text}")
        list(APPEND batches ${folder}/batch_${index}.${language})
        math(EXPR index "${index} + 1")
        set(text "")
        set(count 0)
      endif()
    endforeach()
    if(count GREATER 0)
      file(CONFIGURE OUTPUT ${folder}/batch_${index}.${language} CONTENT "${text}")
      list(APPEND batches ${folder}/batch_${index}.${language})
    endif()
    if(batches)
      target_sources(${target} PRIVATE ${batches})
    endif()
  endforeach()
endfunction()

function(qv_add_folder_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
  if(sources)
    add_library(qv_${folder} STATIC ${sources})
    qv_unity(qv_${folder})
    target_include_directories(qv_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qv_${folder} PUBLIC Threads::Threads)
  else()
    add_library(qv_${folder} INTERFACE)
    target_include_directories(qv_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# qv_folder_links(<folder> <lower folders>...) links a folder's library to the folders
# its code calls. Links go downwards only, so a folder's library and everything it
# links hold no code of the folders above it; a link upwards stops the configure.
function(qv_folder_links folder)
  set(links "")
  foreach(lower IN LISTS ARGN)
    if(NOT QV_LEVEL_${lower} LESS QV_LEVEL_${folder})
      message(FATAL_ERROR "The ${folder} folder may not link ${lower}: a folder links only the folders below it.")
    endif()
    list(APPEND links qv_${lower})
  endforeach()
  get_target_property(type qv_${folder} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(qv_${folder} INTERFACE ${links})
  else()
    target_link_libraries(qv_${folder} PUBLIC ${links})
  endif()
endfunction()
