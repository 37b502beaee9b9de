# The renderer's shaders live in files of their own under
# src/engine/render/shaders/ and are embedded into a generated source at
# build time (no file is read at run time). Shared by the desktop and the web
# builds: park_embed_shaders(TARGET ROOT) adds the generated source to TARGET,
# ROOT being the project's top folder.
set(PARK_SHADERS
  kLitVertex=lit.vert kLitFragment=lit.frag
  kShadowVertex=shadow.vert kShadowFragment=shadow.frag
  kUiVertex=ui.vert kUiFragment=ui.frag)

function(park_embed_shaders target root)
  set(entries)
  set(files)
  foreach(pair IN LISTS PARK_SHADERS)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    set(path ${root}/src/engine/render/shaders/${file})
    list(APPEND entries "${name}=${path}")
    list(APPEND files ${path})
  endforeach()
  list(JOIN entries "|" entries)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/ShaderSources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DHEADER=render/ShaderSources.h
            -DNAMESPACE=engine::shaders "-DENTRIES=${entries}" -P ${root}/cmake/EmbedText.cmake
    DEPENDS ${files} ${root}/cmake/EmbedText.cmake
    COMMENT "Embedding the shaders"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
