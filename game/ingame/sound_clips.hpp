#pragma once

/// The game's sounds, made in code (the game ships no sound files): "click", "door_open", "door_close",
/// the level's "music" loop, the "site_ambience" loop and the engines' loops ("engine_diesel",
/// "engine_petrol"). Scene files name them.
void defineSoundClips();
