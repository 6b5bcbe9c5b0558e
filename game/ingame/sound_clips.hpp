#pragma once

/// The game's sounds, made in code (the game ships no sound files): "click", "door_open", "door_close",
/// the level's "music" loop, the "site_ambience" loop, the engines' loops ("engine_diesel",
/// "engine_petrol"), the "blast" and the "drill" loop. Scene files name them. None carries an offset (DC).
void defineSoundClips();
