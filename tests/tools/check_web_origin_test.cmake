# Runs the configure-time check of TESVINE_WEB_ORIGIN over a table of values, then
# configures the project with a refused value in PROBE_DIR and expects the refusal:
#   cmake -DSOURCE_DIR=<project> -DPROBE_DIR=<scratch folder> -P check_web_origin_test.cmake
include(${SOURCE_DIR}/cmake/CheckWebOrigin.cmake)

set(accepted
  "https://app.tesvine.com/"
  "https://app.tesvine.com"
  "HTTPS://App.Tesvine.com/"
  "https://app.tesvine.com:8443/"
  "https://127.0.0.1/"
  "https://[::1]:8443/"
  "https://xn--bcher-kva.example/")
set(refused
  "http://app.tesvine.com/"
  "app.tesvine.com"
  "ftp://app.tesvine.com/"
  "https://app.tesvine.com/app/"
  "https://app.tesvine.com/index.html"
  "https://app.tesvine.com//"
  "https://app.tesvine.com/?x=1"
  "https://app.tesvine.com/#top"
  "https://app.tesvine.com?x=1"
  "https://user:secret@app.tesvine.com/"
  "https:///"
  "https://"
  "https://:443/"
  "https://app.tesvine.com\\evil/"
  "https://app tesvine.com/"
  "")

set(failures 0)
foreach(value IN LISTS accepted)
  tesvine_check_web_origin("${value}" refusal)
  if(refusal)
    message(SEND_ERROR "refused a valid origin \"${value}\": ${refusal}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(value IN LISTS refused)
  tesvine_check_web_origin("${value}" refusal)
  if(NOT refusal)
    message(SEND_ERROR "accepted \"${value}\"")
    math(EXPR failures "${failures} + 1")
  elseif(NOT refusal MATCHES "^TESVINE_WEB_ORIGIN must be an https URL whose path is \"/\"")
    message(SEND_ERROR "unclear refusal of \"${value}\": ${refusal}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} value(s) judged wrongly")
endif()

# The project itself refuses such a value before it looks for any dependency.
file(REMOVE_RECURSE "${PROBE_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${PROBE_DIR} -DTESVINE_WEB_ORIGIN=http://app.tesvine.com/
          -DTESVINE_BUILD_TESTS=OFF -DTESVINE_BUILD_GTK=OFF
  RESULT_VARIABLE configured
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE "${PROBE_DIR}")
if(configured EQUAL 0)
  message(FATAL_ERROR "the project configured with an http web origin")
endif()
string(REPLACE "\n" " " output "${output}")
string(REGEX REPLACE " +" " " output "${output}")
if(NOT output MATCHES "TESVINE_WEB_ORIGIN must be an https URL whose path is \"/\".*\"http://app.tesvine.com/\" is refused")
  message(FATAL_ERROR "the configure failed without the refusal:\n${output}")
endif()
