# One static library per source folder. Sources are picked up by glob so that a new
# file needs no edit here; a folder without sources yet is an interface library.
set(QV_FOLDERS platform base cpu console core render model app)
set(QV_LIBRARIES "")
foreach(folder IN LISTS QV_FOLDERS)
  list(APPEND QV_LIBRARIES qv_${folder})
endforeach()

function(qv_add_folder_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
  if(sources)
    add_library(qv_${folder} STATIC ${sources})
    target_include_directories(qv_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qv_${folder} PUBLIC Threads::Threads)
  else()
    add_library(qv_${folder} INTERFACE)
    target_include_directories(qv_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# The folders call into one another (the console hands draw commands to the frame
# builder, the host drives the console), so everything links as one rescanned group.
# Folders without sources yet are linked plainly: a link group takes only real libraries.
function(qv_link_all target)
  set(archives "")
  set(interfaces "")
  foreach(library IN LISTS QV_LIBRARIES)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND interfaces ${library})
    else()
      list(APPEND archives ${library})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE
    "$<LINK_GROUP:RESCAN,${archives}>" ${interfaces}
    PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::DAV1D Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
