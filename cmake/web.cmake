# The browser build (included by CMakeLists.txt under emscripten, from scripts/web.sh):
# the game as dazo.html (the page, from web/shell.html), dazo.js and dazo.wasm, and the
# favicon rendered from the game's emblem. Tests, benchmarks and packaging stay native.

set(DAZO_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
# The browser's platform layer sizes the canvas and drives the frames through raylib.
target_link_libraries(dazo_platform PRIVATE raylib_static)
# raylib's web platform calls two GLFW 3.3 functions that emscripten's GLFW lacks.
target_sources(dazo PRIVATE "${DAZO_WEB_DIR}/glfw33.c")
target_link_libraries(dazo PRIVATE dazo_core)
set_target_properties(dazo PROPERTIES SUFFIX ".html")
target_link_options(dazo PRIVATE
  "--shell-file=${DAZO_WEB_DIR}/shell.html"
  "--pre-js=${DAZO_WEB_DIR}/pre.js"
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # This version's HTML minifier crashes; the page is small anyway.
  -sMINIFY_HTML=0
  # See __wrap_WindowShouldClose in src/platform/platform_web.cpp.
  -Wl,--wrap=WindowShouldClose)
set_property(TARGET dazo APPEND PROPERTY LINK_DEPENDS
  "${DAZO_WEB_DIR}/shell.html" "${DAZO_WEB_DIR}/pre.js")

# The verifier for node: the browser build's own simulation and replay reader as a
# command-line program (dazo-verify.js and its .wasm), printing the same line as
# dazo --verify-replay: the rules alone, no raylib. The build machine's files, read
# directly.
add_executable(dazo-verify src/tools/verify_replay.cpp)
target_link_libraries(dazo-verify PRIVATE dazo_sim)
target_link_options(dazo-verify PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# The favicon: the icon renderer built for node and run at build time.
add_executable(render_icons packaging/render_icons.cpp)
target_link_libraries(render_icons PRIVATE dazo_render)
# The build machine's files, read and written directly; compiled at once, since this
# version's loader would fetch the wasm by URL under node.
target_link_options(render_icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1)
set(DAZO_FAVICON "${CMAKE_BINARY_DIR}/icons/hicolor/64x64/apps/dazo.png")
add_custom_command(
  OUTPUT "${DAZO_FAVICON}"
  COMMAND node "$<TARGET_FILE:render_icons>" "${CMAKE_BINARY_DIR}/icons" 64
  DEPENDS render_icons
  COMMENT "Rendering the favicon")
add_custom_target(favicon ALL DEPENDS "${DAZO_FAVICON}")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/version" CONTENT "${PROJECT_VERSION}\n")
