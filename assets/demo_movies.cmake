# Three more demo movies (a colour plasma, rings pulsing out of the centre, a
# black and white carpet) in texture sub-bank 04, beside the movies of sub-bank 01.
find_program(FFMPEG_EXECUTABLE ffmpeg)
if(NOT FFMPEG_EXECUTABLE)
  message(WARNING "ffmpeg not found: texture sub-bank 04 gets no demo movies")
  return()
endif()

# Cached so that the determinism test in tests/stage can run the same script.
set(MORUX_DEMO_MOVIE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make_demo_movie.cmake CACHE INTERNAL "")
set(MORUX_DEMO_MOVIE_DIR ${MORUX_STAGE}/texture_bank000/subbank04/movs CACHE INTERNAL "")
set(MORUX_DEMO_MOVIES plasma pulse sierpinski CACHE INTERNAL "")
file(MAKE_DIRECTORY ${MORUX_DEMO_MOVIE_DIR})
set(demo_movie_files)
foreach(movie ${MORUX_DEMO_MOVIES})
  set(output ${MORUX_DEMO_MOVIE_DIR}/${movie}.mp4)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DFFMPEG=${FFMPEG_EXECUTABLE} -DMOVIE=${movie} -DOUTPUT=${output}
            -P ${MORUX_DEMO_MOVIE_SCRIPT}
    DEPENDS ${MORUX_DEMO_MOVIE_SCRIPT}
    COMMENT "Making demo movie ${movie}.mp4")
  list(APPEND demo_movie_files ${output})
endforeach()
add_custom_target(morux_demo_movies ALL DEPENDS ${demo_movie_files})
