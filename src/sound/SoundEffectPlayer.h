#pragma once

#include "sound/SoundPlayer.h"

#include <QObject>
#include <QPointer>

class QSoundEffect;

// The sound module's player: one Qt Multimedia sound effect for the whole
// program, which keeps its samples for the next alarm.
class SoundEffectPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZINTAR_SOUND_PLAYER_IID)
    Q_INTERFACES(SoundPlayer)

public:
    void Play(const QUrl& source) override;
    QObject* Effect() const override;

private:
    QPointer<QSoundEffect> m_effect;
};
