# Writes one constant block's declaration, as the shader text declares it, into a C++ header
# as a string the tests read at compile time. Called with SOURCE (an .hlsl file), BLOCK (the
# cbuffer's name), NAME (the C++ constant's name) and OUTPUT.
file(READ ${SOURCE} content)
get_filename_component(sourceName ${SOURCE} NAME)
string(REGEX MATCH "cbuffer ${BLOCK} [^{]*{[^}]*}" declaration "${content}")
if(declaration STREQUAL "")
  message(FATAL_ERROR "${SOURCE} declares no cbuffer ${BLOCK}")
endif()
file(WRITE ${OUTPUT}.new "// Made at build time from shaders/${sourceName}.\n#pragma once\n\nnamespace qv::test {\n\ninline constexpr char ${NAME}[] = R\"qvblock(${declaration})qvblock\";\n\n} // namespace qv::test\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
