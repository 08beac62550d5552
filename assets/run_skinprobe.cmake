# Runs skinprobe on a panel's marker picture and key list and keeps its
# standard output as the panel's layout file; any error fails the build.
#   cmake -DSKINPROBE=... -DIMAGE=... -DKEYS=... -DOUTPUT=... -P run_skinprobe.cmake
execute_process(COMMAND ${SKINPROBE} ${IMAGE} ${KEYS} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${OUTPUT}.part report)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "skinprobe ${IMAGE} ${KEYS} failed (${status}): ${report}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
