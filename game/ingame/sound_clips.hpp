#pragma once

/// The game's sounds, made in code (the game ships no sound files): "click", "door_open", "door_close",
/// the level's "music" loop and the "site_ambience" loop. Scene files name them.
void defineSoundClips();
