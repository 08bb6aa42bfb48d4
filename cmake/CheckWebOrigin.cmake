# The release build hands the page at TESVINE_WEB_ORIGIN the whole Local grant, so the value
# must be an https origin: scheme "https", a host (with an optional port), the path "/" and
# nothing else (no credentials, query or fragment). A plain-http address or a path below the
# origin would widen what counts as the application's own content.
#
# tesvine_check_web_origin(<value> <error-variable>) sets <error-variable> to a message when
# the value is refused and to an empty string when it is accepted.
#
# Run as a script it checks one value and fails the same way a configure does:
#   cmake -DTESVINE_WEB_ORIGIN=<value> -P cmake/CheckWebOrigin.cmake

function(tesvine_check_web_origin value out)
  set(reason "")
  string(TOLOWER "${value}" lowered)
  if(NOT lowered MATCHES "^https://")
    set(reason "its scheme is not https")
  elseif(value MATCHES "[ \t\r\n\\\\<>\"`{}|^]")
    # WHATWG parsing would rewrite a backslash into "/" and drop blanks: such a value does
    # not say plainly which origin it is.
    set(reason "it holds a blank, a backslash or another character a URL does not carry")
  elseif(NOT value MATCHES "^[hH][tT][tT][pP][sS]://[^/?#@]+/?$")
    if(value MATCHES "^[hH][tT][tT][pP][sS]://[^/?#]*@")
      set(reason "it carries credentials")
    elseif(value MATCHES "^[hH][tT][tT][pP][sS]://[/?#]")
      set(reason "it has no host")
    else()
      set(reason "its path is not \"/\" or it has a query or fragment")
    endif()
  elseif(value MATCHES "^[hH][tT][tT][pP][sS]://:")
    set(reason "it has no host")
  endif()
  if(reason STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out}
        "TESVINE_WEB_ORIGIN must be an https URL whose path is \"/\" (such as https://app.example.com/), but \"${value}\" is refused: ${reason}"
        PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tesvine_check_web_origin("${TESVINE_WEB_ORIGIN}" refusal)
  if(refusal)
    message(FATAL_ERROR "${refusal}")
  endif()
endif()
