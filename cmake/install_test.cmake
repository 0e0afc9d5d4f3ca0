# Installs the build into a staging folder and plays a short match with the installed program from
# another working folder, then shows that the program read the staged art (not the source tree's) by
# spoiling a staged manifest. Run as: cmake -DBUILD_DIR=... -DSTAGE=... -DAPP_ID=... -P install_test.cmake
foreach(v BUILD_DIR STAGE APP_ID)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "install_test.cmake needs -D${v}=...")
  endif()
endforeach()

# a build of only the program and the tests (as CI's sanitizer build is) lacks the icons and screenshots
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target grimbeak grimbeak_package_files
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the installed files failed (${rc}):\n${out}")
endif()

file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

foreach(f bin/grimbeak
          share/grimbeak/sprites/chicken/manifest.txt
          share/grimbeak/icon/grimbeak.svg
          share/grimbeak/screenshots/match.png
          share/grimbeak/screenshots/scales.png
          share/grimbeak/screenshots/levels.png
          share/applications/${APP_ID}.desktop
          share/metainfo/${APP_ID}.metainfo.xml
          share/icons/hicolor/scalable/apps/${APP_ID}.svg
          share/icons/hicolor/48x48/apps/${APP_ID}.png
          share/icons/hicolor/64x64/apps/${APP_ID}.png
          share/icons/hicolor/128x128/apps/${APP_ID}.png
          share/icons/hicolor/256x256/apps/${APP_ID}.png
          share/icons/hicolor/512x512/apps/${APP_ID}.png
          share/man/man6/grimbeak.6.gz)
  if(NOT EXISTS "${STAGE}/${f}")
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
file(GLOB_RECURSE stray "${STAGE}/share/grimbeak/*.md")
if(stray)
  message(FATAL_ERROR "the install carries developer notes: ${stray}")
endif()

# a short match, from a folder that is neither the build nor the source tree, with no asset override
set(elsewhere "${STAGE}/elsewhere")
file(MAKE_DIRECTORY "${elsewhere}")
set(run ${CMAKE_COMMAND} -E env --unset=GRIMBEAK_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        "${STAGE}/bin/grimbeak" --headless --seed 5 --room rmEagle --autoplay --steps 600 --save-dir "${elsewhere}/save")
execute_process(COMMAND ${run} WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^steps=600 room=rmEagle ")
  message(FATAL_ERROR "the installed game did not play a short match (status ${rc}):\n${out}${err}")
endif()
message(STATUS "installed game: ${out}")

# the staged art is what it reads: a spoiled staged manifest must stop it, naming the staged file
file(APPEND "${STAGE}/share/grimbeak/sprites/chicken/manifest.txt" "spoiled line\n")
execute_process(COMMAND ${run} WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "share/grimbeak/sprites/chicken/manifest.txt")
  message(FATAL_ERROR "the installed game did not read its staged art (status ${rc}):\n${out}${err}")
endif()
# and --assets still overrides the installed folder
execute_process(COMMAND ${run} --assets "${BUILD_DIR}/no-such-assets" WORKING_DIRECTORY "${elsewhere}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "no-such-assets")
  message(FATAL_ERROR "--assets did not override the installed art (status ${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${STAGE}")
