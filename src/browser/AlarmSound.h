#pragma once

class QString;
class SoundPlayer;

// The alarm's sound, played by the sound module (sound/), which is loaded the
// first time an alarm sounds. Where the module is missing or cannot be
// loaded, alarms are silent, and the log says why once.
namespace AlarmSound {

// Plays the alarm's sound; returns at once.
void Play();
// The sound module's player, loaded on the first call (null: no module).
SoundPlayer* Player();
// Why the module could not be loaded (empty: it was, or was not tried).
QString LoadError();
// Where the module is looked for: beside the program (its build folder),
// then in the installed program's library folder.
QString ModulePath();

} // namespace AlarmSound
