# The browser build (emscripten): the libraries come from build/web-deps (scripts/web-deps
# builds them for wasm from Debian's source packages) under the target names the desktop build
# finds on the system, so the module libraries link the same way in both builds.
set(RICOCHET_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "wasm libraries (scripts/web-deps)")
set(RICOCHET_WEB_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "where the page is written")
set(RICOCHET_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "DejaVu fonts packaged with the page")
set(deps "${RICOCHET_WEB_DEPS}")
foreach(lib libSDL2.a libbullet.a libsqlite3.a)
  if(NOT EXISTS "${deps}/lib/${lib}")
    message(FATAL_ERROR "${deps}/lib/${lib} is missing: run scripts/web-deps (or scripts/web)")
  endif()
endforeach()

function(rc_web_library target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${deps}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
rc_web_library(SDL2::SDL2 libSDL2.a "${deps}/include")
rc_web_library(SQLite::SQLite3 libsqlite3.a "${deps}/include")
rc_web_library(PkgConfig::RC_BULLET libbullet.a "${deps}/include/bullet")
# GLES 3.0 is WebGL2, from emscripten's own library; the header-only libraries are linked into
# the deps' include folder from the system's packages.
add_library(PkgConfig::RC_GLES INTERFACE IMPORTED GLOBAL)
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${deps}/include")
# clang 14 takes coroutines from <experimental/coroutine> (src/platform/core/Coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The page: index.html from the shell, index.js, index.wasm and index.data (content and fonts,
# preloaded into the file system at /content).
file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.json" "[\"$autoResumeAudioContext\"]\n")
function(rc_web_page target)
  set(web "${CMAKE_SOURCE_DIR}/src/platform/web")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${RICOCHET_WEB_DIR}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency]
    # SDL2's audio resumes the page's AudioContext on the first touch or click with this (from
    # a file: a "$" on the command line would meet the shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
    "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--pre-js ${web}/page.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${RICOCHET_FONT_DIR}/DejaVuSans.ttf@/content/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${RICOCHET_FONT_DIR}/DejaVuSans-Bold.ttf@/content/fonts/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${web}/shell.html" "${web}/page.js")
  # A .gz beside each large file; the server sends it where the browser takes gzip.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND sh -c "for f in index.js index.wasm index.data index.html; do gzip -9 -k -f -n \"$f\"; done"
    WORKING_DIRECTORY "${RICOCHET_WEB_DIR}" VERBATIM)
endfunction()
