#include "sound/SoundEffectPlayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

void SoundEffectPlayer::Play(const QUrl& source)
{
    if (!m_effect) {
        // The application's child: it goes with the application object,
        // while the module that holds its code is still loaded.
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
