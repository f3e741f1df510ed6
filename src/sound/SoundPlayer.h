#pragma once

#include <QtPlugin>

class QObject;
class QUrl;

// What the program asks of the module that plays its alarm sound. The module
// is loaded when the first alarm sounds, so that a program that has sounded
// none neither loads the sound libraries nor pays for them at its start.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Plays the sound at source and returns at once; a sound still being
    // read plays as soon as it is ready. The samples are read once, and the
    // next call with the same source plays them again.
    virtual void Play(const QUrl& source) = 0;
    // The object that plays, once Play has made it (else null): where its
    // state can be read.
    virtual QObject* Effect() const = 0;
};

#define ZINTAR_SOUND_PLAYER_IID "kr.zintar.SoundPlayer/1"
Q_DECLARE_INTERFACE(SoundPlayer, ZINTAR_SOUND_PLAYER_IID)
