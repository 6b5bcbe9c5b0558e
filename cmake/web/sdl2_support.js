// SDL2 built for the web calls two of emscripten's JavaScript helpers that emscripten's own SDL2 port
// pulls in; a library built from source has to ask for them. Linked with --js-library and kept with
// DEFAULT_LIBRARY_FUNCS_TO_INCLUDE.
mergeInto(LibraryManager.library, {
  delvecraft_sdl2_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  delvecraft_sdl2_support: function() {},
});
