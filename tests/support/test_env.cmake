# Read by ctest before it runs the tests: morux listens for OSC on port 9000
# unless told otherwise, and several tests start it at once (other programs
# may hold that port too), so OSC is off for every test that does not name a
# port of its own (the OSC tests do, from their range 19000-19499).
if(NOT DEFINED ENV{MORUX_OSC_PORT})
  set(ENV{MORUX_OSC_PORT} 0)
endif()
