# Installing Grimbeak like a desktop game: the program in bin/, its art in share/grimbeak/ (found at run
# time relative to the program), a desktop entry, icons rendered from assets/icon/grimbeak.svg, AppStream
# metadata with screenshots taken by the game itself, and a man page. CPack turns the same install into a
# Debian package (tools/package.sh).
include(GNUInstallDirs)

set(GRIMBEAK_VERSION "${PROJECT_VERSION}")
set(GRIMBEAK_RELEASE_DATE "2026-12-24")
set(GRIMBEAK_APP_ID "org.example.grimbeak" CACHE STRING
    "Reverse-DNS id of the desktop entry, the icons and the AppStream component")
set(GRIMBEAK_HOMEPAGE_URL "https://example.org/grimbeak" CACHE STRING "The game's home page, named in the metadata")
set(GRIMBEAK_SCREENSHOT_URL "${GRIMBEAK_HOMEPAGE_URL}/screenshots" CACHE STRING
    "Where the screenshots installed in share/grimbeak/screenshots/ are published (the metadata links them)")

# where the program goes: bin/, or games/ for the Debian package (tools/package.sh)
set(GRIMBEAK_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Folder of the program under the install prefix")
# the Debian package's program is stripped as Debian strips, also of its compiler notes (.comment)
option(GRIMBEAK_PACKAGE_STRIP "Strip the installed program the Debian way" OFF)
# the program looks for its art at this path relative to its own folder
file(RELATIVE_PATH GRIMBEAK_ASSETS_FROM_BIN "${CMAKE_INSTALL_PREFIX}/${GRIMBEAK_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/grimbeak")
set_property(SOURCE game/game.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             GRIMBEAK_ASSETS_FROM_BIN="${GRIMBEAK_ASSETS_FROM_BIN}")

# rasterizes one SVG to an exact square PNG with the game's own loader
add_executable(svg_render tools/svg_render.cpp)
target_link_libraries(svg_render PRIVATE PkgConfig::SDL2)

set(GRIMBEAK_PKG_DIR "${CMAKE_BINARY_DIR}/package")
file(MAKE_DIRECTORY "${GRIMBEAK_PKG_DIR}/icons" "${GRIMBEAK_PKG_DIR}/screenshots")
set(_grimbeak_icon "${CMAKE_SOURCE_DIR}/assets/icon/grimbeak.svg")
set(_grimbeak_pkg_files)
foreach(size 48 64 128 256 512)
  set(_png "${GRIMBEAK_PKG_DIR}/icons/${size}.png")
  add_custom_command(OUTPUT "${_png}"
    COMMAND svg_render "${_grimbeak_icon}" ${size} "${_png}"
    DEPENDS svg_render "${_grimbeak_icon}"
    COMMENT "Rendering the ${size} px icon" VERBATIM)
  list(APPEND _grimbeak_pkg_files "${_png}")
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${GRIMBEAK_APP_ID}.png")
endforeach()
install(FILES "${_grimbeak_icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${GRIMBEAK_APP_ID}.svg")

# screenshots for the metadata, taken headless by the game itself (same seed, same pictures)
file(GLOB_RECURSE _grimbeak_art CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites/*")
set(_grimbeak_shot_env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
set(_shots "${GRIMBEAK_PKG_DIR}/screenshots")
add_custom_command(OUTPUT "${_shots}/match.png" "${_shots}/scales.png"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_shots}/save"
  COMMAND ${CMAKE_COMMAND} -E env ${_grimbeak_shot_env} $<TARGET_FILE:grimbeak> --headless --seed 3 --room rmEagle
          --autoplay --steps 2251 --save-dir "${_shots}/save"
          --screenshot 800:${_shots}/match.png --screenshot 2250:${_shots}/scales.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_shots}/save"
  DEPENDS grimbeak ${_grimbeak_art}
  COMMENT "Taking the screenshots of a match" VERBATIM)
add_custom_command(OUTPUT "${_shots}/levels.png"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_shots}/save-levels"
  COMMAND ${CMAKE_COMMAND} -E env ${_grimbeak_shot_env} $<TARGET_FILE:grimbeak> --headless --seed 3
          --room rmLevelSelect --steps 61 --save-dir "${_shots}/save-levels" --screenshot 60:${_shots}/levels.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${_shots}/save-levels"
  DEPENDS grimbeak ${_grimbeak_art}
  COMMENT "Taking the screenshot of the level select" VERBATIM)
list(APPEND _grimbeak_pkg_files "${_shots}/match.png" "${_shots}/scales.png" "${_shots}/levels.png")
install(FILES "${_shots}/match.png" "${_shots}/scales.png" "${_shots}/levels.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/grimbeak/screenshots")

# the desktop entry and the AppStream metadata
configure_file(packaging/grimbeak.desktop.in "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.desktop" @ONLY)
configure_file(packaging/grimbeak.metainfo.xml.in "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# the man page, compressed the Debian way
set(_man "${GRIMBEAK_PKG_DIR}/grimbeak.6.gz")
add_custom_command(OUTPUT "${_man}"
  COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/grimbeak.6' > '${_man}'"
  DEPENDS packaging/grimbeak.6 VERBATIM)
list(APPEND _grimbeak_pkg_files "${_man}")
install(FILES "${_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")


install(TARGETS grimbeak RUNTIME DESTINATION "${GRIMBEAK_BINDIR}")
if(GRIMBEAK_PACKAGE_STRIP)
  install(CODE "execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GRIMBEAK_BINDIR}/grimbeak\" COMMAND_ERROR_IS_FATAL ANY)")
endif()
# the package's copyright file (machine-readable) and changelog, compressed the Debian way
set(_changelog "${GRIMBEAK_PKG_DIR}/changelog.gz")
add_custom_command(OUTPUT "${_changelog}"
  COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${_changelog}'"
  DEPENDS packaging/changelog VERBATIM)
list(APPEND _grimbeak_pkg_files "${_changelog}")
install(FILES packaging/copyright "${_changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/grimbeak")
install(DIRECTORY assets/sprites assets/icon DESTINATION "${CMAKE_INSTALL_DATADIR}/grimbeak")
install(DIRECTORY "${CMAKE_BINARY_DIR}/masks" DESTINATION "${CMAKE_INSTALL_DATADIR}/grimbeak")  # shapes made with the art

add_custom_target(grimbeak_package_files ALL DEPENDS ${_grimbeak_pkg_files})

# the validators and a staged install run from elsewhere
find_program(GRIMBEAK_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(GRIMBEAK_APPSTREAMCLI appstreamcli)
foreach(tool DESKTOP_FILE_VALIDATE APPSTREAMCLI)
  if(NOT GRIMBEAK_${tool})
    message(STATUS "${tool}: not found, its test will be skipped (tools/deps.sh installs it)")
  endif()
endforeach()
if(GRIMBEAK_DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid
           COMMAND ${GRIMBEAK_DESKTOP_FILE_VALIDATE} "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.desktop")
else()
  add_test(NAME desktop_entry_valid COMMAND sh -c "echo 'desktop-file-validate is not installed'; exit 77")
endif()
if(GRIMBEAK_APPSTREAMCLI)
  add_test(NAME metainfo_valid COMMAND ${GRIMBEAK_APPSTREAMCLI} validate --no-net --pedantic --explain
           "${GRIMBEAK_PKG_DIR}/${GRIMBEAK_APP_ID}.metainfo.xml")
  set_tests_properties(metainfo_valid PROPERTIES FAIL_REGULAR_EXPRESSION "^[EW]: ")
else()
  add_test(NAME metainfo_valid COMMAND sh -c "echo 'appstreamcli is not installed'; exit 77")
endif()
set_tests_properties(desktop_entry_valid metainfo_valid PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME install_staged_runs
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/install-test
                 -DAPP_ID=${GRIMBEAK_APP_ID} -P ${CMAKE_SOURCE_DIR}/cmake/install_test.cmake)
set_tests_properties(install_staged_runs PROPERTIES RUN_SERIAL TRUE)

# the Debian package: the run-time libraries come from dpkg-shlibdeps, the fonts and fontconfig are named
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grimbeak)
set(CPACK_PACKAGE_VERSION "${GRIMBEAK_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Grimbeak developers")
set(CPACK_PACKAGE_CONTACT "The Grimbeak developers <grimbeak@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of timed eating contests")
set(CPACK_PACKAGE_DESCRIPTION "You are a chicken, the banished son of the tyrant Grimbeak, and you beat his
ten animal henchmen in timed eating contests: catch the falling food, dodge
the hazards, and be the heavier one when the clock runs out.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY grimbeak)
set(CPACK_STRIP_FILES OFF)  # GRIMBEAK_PACKAGE_STRIP strips the program as Debian does
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GRIMBEAK_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-comic-neue, fonts-leckerli-one, fonts-dosis")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
