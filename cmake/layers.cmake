# The game is built in layers, each a static library that links only the layers below it:
#
#   engine     engine/                          rooms, instances, drawing, sound, input (knows no game)
#   drawing    draw/                            outlined text, the sprite line, the tap hint, the fonts
#   match      core/                            globals, level table, the chicken, its hits, the clock
#   services   menus/save*, menus/music*        the save file and the music: every scene may use them
#   pieces     items/ opponents/ hazards/       what falls, the ten opponents, each level's hazards
#   scenes     menus/ results/ story/ tutorial/ the rooms around the matches
#   game       game/                            the composition: kinds, rooms, boot, runner, traces
#
# A layer's include root is a folder of links to its own sources only (the services link single
# files of menus/), and it sees the layers below through what it links. So an include that runs
# back up a layer is not found and the build fails; tests/test_layering.sh checks the folders too.
set(GRIMBEAK_LAYER_ROOTS "${CMAKE_BINARY_DIR}/layers")

# grimbeak_layer(TARGET PATH...): gives TARGET an include root with links to the PATHs (folders or
# single files, relative to the source tree).
function(grimbeak_layer target)
  set(root "${GRIMBEAK_LAYER_ROOTS}/${target}")
  file(MAKE_DIRECTORY "${root}")
  foreach(p ${ARGN})
    get_filename_component(dir "${root}/${p}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${p}" "${root}/${p}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
