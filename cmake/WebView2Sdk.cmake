# The WebView2 SDK for the Windows build, as tools/webview2-sdk/restore leaves it in the
# user's NuGet package folder (the version pinned in tools/webview2-sdk/restore.csproj).
# Gives:
#   tesvine_webview2_sdk            interface target: the SDK's headers, as system headers
#   TESVINE_WEBVIEW2_LOADER_DLL     the x64 loader DLL, shipped beside the executable
#   TESVINE_WEBVIEW2_SDK_DIR        cache: the package's build/native folder

file(STRINGS ${PROJECT_SOURCE_DIR}/tools/webview2-sdk/restore.csproj pinned
     REGEX "Include=\"Microsoft.Web.WebView2\" Version=")
string(REGEX REPLACE ".*Version=\"([^\"]+)\".*" "\\1" TESVINE_WEBVIEW2_VERSION "${pinned}")

if(DEFINED ENV{NUGET_PACKAGES})
  set(nuget_packages $ENV{NUGET_PACKAGES})
else()
  set(nuget_packages $ENV{HOME}/.nuget/packages)
endif()
set(TESVINE_WEBVIEW2_SDK_DIR
    ${nuget_packages}/microsoft.web.webview2/${TESVINE_WEBVIEW2_VERSION}/build/native
    CACHE PATH "The WebView2 SDK's build/native folder (include/ and x64/)")

if(NOT EXISTS ${TESVINE_WEBVIEW2_SDK_DIR}/include/WebView2.h)
  message(FATAL_ERROR "WebView2 SDK ${TESVINE_WEBVIEW2_VERSION} not found in "
                      "${TESVINE_WEBVIEW2_SDK_DIR}: run tools/install-deps")
endif()
set(TESVINE_WEBVIEW2_LOADER_DLL ${TESVINE_WEBVIEW2_SDK_DIR}/x64/WebView2Loader.dll)

# The runtime version the headers were made for, which environments ask for at least. The
# SDK's options helper carries it; that helper itself does not build with the cross compiler.
file(STRINGS ${TESVINE_WEBVIEW2_SDK_DIR}/include/WebView2EnvironmentOptions.h target_line
     REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
string(REGEX REPLACE ".*L\"([0-9.]+)\".*" "\\1" TESVINE_WEBVIEW2_TARGET_VERSION "${target_line}")
if(NOT TESVINE_WEBVIEW2_TARGET_VERSION MATCHES "^[0-9.]+$")
  message(FATAL_ERROR "No target runtime version in the WebView2 SDK's headers")
endif()

# The header names "EventToken.h"; the cross compiler's headers spell it in lower case, and
# its file system tells the two apart.
set(shim ${CMAKE_BINARY_DIR}/webview2-shim)
file(CONFIGURE OUTPUT ${shim}/EventToken.h CONTENT "#include <eventtoken.h>\n")

add_library(tesvine_webview2_sdk INTERFACE)
target_include_directories(tesvine_webview2_sdk SYSTEM INTERFACE
  ${shim} ${TESVINE_WEBVIEW2_SDK_DIR}/include)
