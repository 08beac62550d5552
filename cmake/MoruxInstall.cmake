# cmake --install: the program and its libraries under lib/morux (laid out as
# in build/stage, because morux finds them relative to its working directory),
# the resources and demo set under share/morux, the plug-in headers with
# morux-plugin.pc, the guides, and bin/morux-launch, which makes and enters a
# user's working directory.
include(GNUInstallDirs)
set(MORUX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/morux)
set(MORUX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/morux)

install(TARGETS morux RUNTIME DESTINATION ${MORUX_INSTALL_LIBDIR})
if(TARGET skinprobe)
  install(TARGETS skinprobe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(module imgdecode imagefeed moviefeed moviefeed_ffmpeg screenfeed midiport videowriter)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${MORUX_INSTALL_LIBDIR}/morulib)
  endif()
endforeach()
foreach(effect ${MORUX_EFFECT_ORDER})
  if(TARGET ${effect})
    list(FIND MORUX_EFFECT_ORDER ${effect} index)
    math(EXPR subbank "${index} / 8")
    install(TARGETS ${effect} LIBRARY DESTINATION ${MORUX_INSTALL_LIBDIR}/effect_bank000/subbank0${subbank})
  endif()
endforeach()
foreach(subbank ${MORUX_ISF_SUBBANKS})
  install(DIRECTORY ${MORUX_STAGE}/effect_bank000/${subbank} DESTINATION ${MORUX_INSTALL_LIBDIR}/effect_bank000)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/assets/frei0r/looks.frei0r
        DESTINATION ${MORUX_INSTALL_LIBDIR}/effect_bank000/subbank05)
install(DIRECTORY ${MORUX_STAGE}/resources ${MORUX_STAGE}/texture_bank000 ${MORUX_STAGE}/effect_data
        DESTINATION ${MORUX_INSTALL_DATADIR})
install(DIRECTORY ${MORUX_STAGE}/demo DESTINATION ${MORUX_INSTALL_DATADIR} OPTIONAL)

install(FILES ${PROJECT_SOURCE_DIR}/include/moruChanData.h ${PROJECT_SOURCE_DIR}/include/moruExport.h
              ${PROJECT_SOURCE_DIR}/include/moruMidiEvents.h ${PROJECT_SOURCE_DIR}/include/moruPixelFrame.h
              ${PROJECT_SOURCE_DIR}/include/moruImgDecode.h ${PROJECT_SOURCE_DIR}/include/moruControllers.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/morux)
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(MORUX_PLUGIN_VERSION 1.0)
file(RELATIVE_PATH MORUX_PC_TO_PREFIX /prefix/${pc_dir} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/morux-plugin.pc.in ${CMAKE_BINARY_DIR}/morux-plugin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/morux-plugin.pc DESTINATION ${pc_dir})

file(RELATIVE_PATH MORUX_BIN_TO_PREFIX /prefix/${CMAKE_INSTALL_BINDIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/scripts/morux-launch.in ${CMAKE_BINARY_DIR}/morux-launch @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/morux-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/import-media DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME morux-import-media)

install(FILES ${PROJECT_SOURCE_DIR}/docs/operator-guide.md ${PROJECT_SOURCE_DIR}/docs/plugin-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/plugin/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/plugin/spinquad.c
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/plugin)
