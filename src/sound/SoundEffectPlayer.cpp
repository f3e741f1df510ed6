#include "sound/SoundEffectPlayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

void SoundEffectPlayer::Play(const QUrl& source)
{
    if (!m_effect) {
        // The application's child, as the player is: it goes with the
        // application object, before the module is unloaded.
        m_effect = new QSoundEffect(QCoreApplication::instance());
    }
    if (m_effect->source() != source)
        m_effect->setSource(source);
    m_effect->play();
}

QObject* SoundEffectPlayer::Effect() const
{
    return m_effect;
}
