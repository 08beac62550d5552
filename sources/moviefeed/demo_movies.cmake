# Demo movies for texture sub-bank 01 (sub-bank 00 keeps the still pictures and
# the feedback slot), made by ffmpeg from its own generated sources. Fixed
# seeds, one thread and bit-exact flags make every build write the same files.
find_program(FFMPEG_EXECUTABLE ffmpeg)
if(NOT FFMPEG_EXECUTABLE)
  message(WARNING "ffmpeg not found: the texture bank gets no demo movies")
  return()
endif()

set(demo_movie_dir ${MORUX_STAGE}/texture_bank000/subbank01/movs)
set(demo_movie_seconds 4)
set(demo_movie_flags -threads 1 -bitexact -fflags +bitexact -flags:v +bitexact -map_metadata -1)
set(demo_h264 -c:v libx264 -preset veryfast -pix_fmt yuv420p)
set(demo_mpeg4 -c:v mpeg4 -q:v 3 -pix_fmt yuv420p)

set(demo_movies)
# morux_demo_movie(file lavfi-source codec-options...)
function(morux_demo_movie file source)
  set(output ${demo_movie_dir}/${file})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_movie_dir}
    COMMAND ${FFMPEG_EXECUTABLE} -v error -y -f lavfi -i ${source} -t ${demo_movie_seconds}
            ${ARGN} ${demo_movie_flags} ${output}
    COMMENT "Making demo movie ${file}"
    VERBATIM)
  set(demo_movies ${demo_movies} ${output} PARENT_SCOPE)
endfunction()

morux_demo_movie(cellauto.mp4 "cellauto=rule=110:size=320x240:rate=25:seed=7:random_fill_ratio=0.5:scroll=1"
                 ${demo_mpeg4})
morux_demo_movie(life.mp4 "life=size=320x240:rate=25:seed=11:ratio=0.2:mold=8:life_color=#40ff80:death_color=#802010"
                 ${demo_h264})
morux_demo_movie(mandelbrot.mp4 "mandelbrot=size=640x360:rate=25" ${demo_h264})
add_custom_target(moviefeed_demo_movies ALL DEPENDS ${demo_movies})
