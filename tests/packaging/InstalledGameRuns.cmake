# Installs the build into a scratch prefix, then runs the installed game from another folder: it
# must find its data under the prefix (not in the source or build tree) and play a level headless.
#   cmake -DBUILD_DIR=... -DWORK=... -P InstalledGameRuns.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc})")
endif()
foreach(f bin/kestrun share/kestrun/Json/save.json share/kestrun/generated/sprites/manifest.json
          share/applications/io.kestrun.game.desktop share/metainfo/io.kestrun.game.metainfo.xml
          share/icons/hicolor/256x256/apps/io.kestrun.game.png share/icons/hicolor/16x16/apps/io.kestrun.game.png)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# A moved prefix still works: the data is found from where the binary is.
file(RENAME ${WORK}/prefix ${WORK}/moved)
execute_process(COMMAND ${WORK}/moved/bin/kestrun --headless --frames 20 --scene PlayScene --level 2
                        --data-dir ${WORK}/data --log-level debug --screenshot ${WORK}/shot.png
                WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}")
endif()
foreach(want "Packaged data: ${WORK}/moved/share/kestrun" "generated art and sound: ${WORK}/moved/share/kestrun/generated"
             "Loaded Level2:")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${want}' in the output:\n${out}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/shot.png OR NOT EXISTS ${WORK}/data/prefs.json)
  message(FATAL_ERROR "no screenshot or no saved progress")
endif()
# Without --data-dir, progress goes to the XDG data folder.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/xdg
                        ${WORK}/moved/bin/kestrun --headless --frames 20 --scene PlayScene --level 1
                WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/xdg/kestrun/prefs.json)
  message(FATAL_ERROR "no progress saved in $XDG_DATA_HOME/kestrun (${rc})")
endif()
file(REMOVE_RECURSE ${WORK})
