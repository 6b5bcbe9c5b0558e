// Loaded into a program with LD_PRELOAD: the first time the program presents a frame
// (SDL_GL_SwapWindow), writes the monotonic clock's reading in nanoseconds to the file named by
// DELVECRAFT_FIRST_SWAP_FILE and ends the process at once. bench_cold_start compares that moment with
// the one at which it started the process.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) real(window);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (const char* path = std::getenv("DELVECRAFT_FIRST_SWAP_FILE")) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%lld\n",
                                        static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            if (n > 0 && ::write(fd, line, static_cast<size_t>(n)) != n) {
            }
            ::close(fd);
        }
    }
    ::_exit(0);
}
