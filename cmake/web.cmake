# The browser build, configured by tools/web.sh with emcmake. SDL2, SDL2_image, SDL2_ttf (with
# freetype) and SDL2_mixer come from the per-user cache the script builds from Debian's source
# packages; the fonts are copied from the Debian font packages into the bundle at build time.
if(NOT GRIMBEAK_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs -DGRIMBEAK_WEB_PREFIX=<the SDL libraries built for the browser> (tools/web.sh sets it)")
endif()
set(P "${GRIMBEAK_WEB_PREFIX}")
foreach(lib SDL2_mixer SDL2_ttf freetype SDL2_image SDL2)
  if(NOT EXISTS "${P}/lib/lib${lib}.a")
    message(FATAL_ERROR "missing ${P}/lib/lib${lib}.a (run tools/web.sh)")
  endif()
endforeach()

# The same target name as the desktop's pkg-config import, so the rest of the build is unchanged.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${P}/include/SDL2" "${P}/include")
target_link_libraries(PkgConfig::SDL2 INTERFACE
  "${P}/lib/libSDL2_mixer.a" "${P}/lib/libSDL2_ttf.a" "${P}/lib/libfreetype.a" "${P}/lib/libSDL2_image.a" "${P}/lib/libSDL2.a")
# SDL 2.26 against Emscripten 3.1.6 needs these two library functions pulled in by name
# (from a file: a "$" does not survive the shell and ninja)
file(WRITE "${CMAKE_BINARY_DIR}/web_library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(PkgConfig::SDL2 INTERFACE
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.json"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1")

# The game's fonts (draw/fonts.cpp names the families), found through fontconfig on this machine
# and copied beside the build with an index the browser's font lookup reads.
set(WEB_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
file(MAKE_DIRECTORY "${WEB_FONT_DIR}")
set(_index "")
foreach(spec "Comic Neue|1" "Leckerli One|0" "Dosis|1")
  string(REPLACE "|" ";" parts "${spec}")
  list(GET parts 0 family)
  list(GET parts 1 bold)
  set(query "${family}")
  if(bold)
    set(query "${family}:weight=bold")
  endif()
  execute_process(COMMAND fc-match -f "%{file}|%{family}" "${query}" OUTPUT_VARIABLE found RESULT_VARIABLE rc)
  string(REPLACE "|" ";" found "${found}")
  list(GET found 0 file)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${file}" OR NOT found MATCHES "${family}")
    message(FATAL_ERROR "font \"${family}\" is not installed (tools/deps.sh installs the Debian font packages)")
  endif()
  get_filename_component(name "${file}" NAME)
  configure_file("${file}" "${WEB_FONT_DIR}/${name}" COPYONLY)
  string(APPEND _index "${family}|${bold}|${name}\n")
endforeach()
file(WRITE "${WEB_FONT_DIR}/index.txt" "${_index}")
add_compile_definitions(GRIMBEAK_WEB_FONT_DIR="${WEB_FONT_DIR}")

macro(web_targets)
  # The headless runner under node: the same command line, reading and writing the real files.
  target_link_options(grimbeak PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")
  # The finished wasm (and the runtime's script) optimized for size at the link: 8 KB less to download
  # and no slower a step; the code itself is compiled for speed. The node runner gets the same, so
  # its comparison with the desktop checks the code the site ships.
  target_link_options(grimbeak PRIVATE -Oz)

  # Rasterizes the game icon into the site's PNG icons (through the same SVG loader as the game).
  add_executable(web_icon tools/web/icon.cpp)
  target_link_libraries(web_icon PRIVATE engine)
  target_link_options(web_icon PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")

  # The collision shapes made once with the art, by the browser's own rasterizer under node, and
  # shipped in the data: a phone never rasterizes art for collisions.
  find_program(GRIMBEAK_NODE node REQUIRED)
  add_executable(web_shapes tools/make_shapes.cpp)
  target_link_libraries(web_shapes PRIVATE game)
  target_link_options(web_shapes PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ENVIRONMENT=node" "SHELL:-s EXIT_RUNTIME=1")
  file(GLOB_RECURSE _shape_art CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites/*")
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/masks.stamp"
    COMMAND "${GRIMBEAK_NODE}" --no-experimental-fetch $<TARGET_FILE:web_shapes> "${CMAKE_SOURCE_DIR}/assets"
            "${CMAKE_BINARY_DIR}/masks"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/masks.stamp"
    DEPENDS web_shapes ${_shape_art}
    COMMENT "Making the collision shapes of the art" VERBATIM)
  add_custom_target(web_shapes_made DEPENDS "${CMAKE_BINARY_DIR}/masks.stamp")

  # The data split in three (tools/web/split.mjs): what the story draws, preloaded with the
  # program, then the menus' art and fonts and the rest of the art and shapes, which the page
  # downloads while the story plays.
  file(GLOB_RECURSE _split_in CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites/*" "${CMAKE_SOURCE_DIR}/assets/touch/*")
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/split.stamp"
    COMMAND "${GRIMBEAK_NODE}" "${CMAKE_SOURCE_DIR}/tools/web/split.mjs" "${CMAKE_SOURCE_DIR}/assets"
            "${CMAKE_BINARY_DIR}/masks" "${WEB_FONT_DIR}" "${CMAKE_BINARY_DIR}/first" "${CMAKE_BINARY_DIR}/web-out/later"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/split.stamp"
    DEPENDS "${CMAKE_BINARY_DIR}/masks.stamp" "${CMAKE_SOURCE_DIR}/tools/web/split.mjs" ${_split_in}
    COMMENT "Splitting the art into the first screens' and the rest" VERBATIM)
  add_custom_target(web_split_made DEPENDS "${CMAKE_BINARY_DIR}/split.stamp")
  add_dependencies(web_split_made web_shapes_made)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/first/assets" "${CMAKE_BINARY_DIR}/first/fonts")

  # The site's program: its script, the wasm and the first screens' preloaded art, shapes and
  # fonts (tools/web/finish.mjs copies them and the rest into the site under versioned names).
  add_executable(grimbeak_web web/main.cpp)
  target_link_libraries(grimbeak_web PRIVATE game)
  set_target_properties(grimbeak_web PROPERTIES OUTPUT_NAME grimbeak RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web-out"
                        LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js")
  target_link_options(grimbeak_web PRIVATE
    -Oz "SHELL:-s ENVIRONMENT=web" "SHELL:-s EXIT_RUNTIME=0" "SHELL:-s INITIAL_MEMORY=67108864"
    "SHELL:-s FORCE_FILESYSTEM=1" "-lidbfs.js" "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString']"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/first/assets@/assets"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/first/fonts@/fonts")
  set_property(TARGET grimbeak_web APPEND PROPERTY LINK_DEPENDS "${CMAKE_BINARY_DIR}/split.stamp")
  add_dependencies(grimbeak_web web_split_made)
endmacro()
