# Writes one demo movie with ffmpeg from its own generated sources.
#   cmake -DFFMPEG=ffmpeg -DMOVIE=<name> -DOUTPUT=<file.mp4> -P make_demo_movie.cmake
# Fixed seeds, one thread and bit-exact flags give the same bytes on every run.
set(size 320x240)
set(rate 25)
if(MOVIE STREQUAL "pulse")
  set(input -f lavfi -i "nullsrc=size=${size}:rate=${rate}"
      -vf "geq=lum='128+127*sin(hypot(X-160,Y-120)/5-T*9)':cb='128+100*cos(atan2(Y-120,X-160)*3+T*2)':cr='128+100*sin(atan2(Y-120,X-160)*3-T*3)'")
elseif(MOVIE STREQUAL "plasma")
  set(input -f lavfi -i "nullsrc=size=${size}:rate=${rate}"
      -vf "geq=r='128+127*sin(X/23+T*2)*cos(Y/31-T)':g='128+127*sin((X+Y)/37+T*3)':b='128+127*sin(hypot(X-160,Y-120)/19-T*4)'")
elseif(MOVIE STREQUAL "sierpinski")
  set(input -f lavfi -i "sierpinski=size=${size}:rate=${rate}:seed=5:jump=2:type=carpet")
else()
  message(FATAL_ERROR "make_demo_movie: unknown movie '${MOVIE}'")
endif()

execute_process(
  COMMAND ${FFMPEG} -v error -y ${input} -t 4
          -c:v libx264 -preset veryfast -pix_fmt yuv420p
          -threads 1 -bitexact -fflags +bitexact -flags:v +bitexact -map_metadata -1
          ${OUTPUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "make_demo_movie: ffmpeg failed for ${MOVIE}")
endif()
