#pragma once
// The GL entry points, for the renderer's own .cpp files only. The desktop loads them through epoxy (desktop
// GL or GL ES, whichever context the window got); in a browser GL ES 3.0 is WebGL 2 itself, linked directly,
// and the one query the renderer asks of epoxy is answered for it.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

/// The context's version as epoxy gives it (major * 10 + minor): WebGL 2 is GL ES 3.0.
inline int epoxy_gl_version() {
    return 30;
}
#else
#include <epoxy/gl.h>
#endif
