# The web build, configured with emcmake (Debian's emscripten) and -DCMAKE_FIND_ROOT_PATH=<prefix>, the
# prefix that scripts/install-web-deps.sh fills with SDL2, Bullet and SQLite built for WebAssembly and the
# header-only libraries. It builds the game's libraries unchanged and the page (app/web); the tests and the
# benchmarks are the desktop's.
set(DELVECRAFT_TESTS OFF)
set(DELVECRAFT_BENCH OFF)
set(DELVECRAFT_SANITIZE OFF)

# The game reports errors with exceptions; emscripten leaves them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The older toolchain's coroutine header (see include/coroutine); the compiler's note that its own support
# for that spelling is going away is about the toolchain, not the game.
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(DELVECRAFT_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}")
# Where the page goes: build/web beside the build tree unless told.
set(DELVECRAFT_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder the web page is written to")
