#include "mainframe/AlarmPause.h"

#include "app/Logging.h"
#include "app/ProfileStore.h"
#include "packet/Packet.h"

#include <algorithm>
#include <utility>

namespace {

const QString kSection = QStringLiteral("PAUSE");
const QString kUntil = QStringLiteral("UNTIL");
constexpr int kMorningHour = 8;
constexpr qint64 kLongestCheckMs = 60 * 1000;

} // namespace

AlarmPause::AlarmPause(ProfileStore& profile, Clock clock, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_clock(std::move(clock))
{
    m_endCheck.setSingleShot(true);
    connect(&m_endCheck, &QTimer::timeout, this, &AlarmPause::OnEndCheck);
    // Stored in UTC: the pause ends at the same instant whatever the time
    // zone says after a restart.
    const QString stored = m_profile.ReadString(kSection, kUntil, QString());
    const QDateTime until = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (until.isValid() && until > Now()) {
        m_until = until.toLocalTime();
        WaitForEnd();
    } else if (!stored.isEmpty()) {
        // Ended while the program was not running.
        Store();
    }
}

QDateTime AlarmPause::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QDateTime AlarmPause::NextMorning(const QDateTime& now)
{
    const QDateTime today(now.date(), QTime(kMorningHour, 0));
    return now < today ? today : QDateTime(now.date().addDays(1), QTime(kMorningHour, 0));
}

void AlarmPause::PauseUntil(const QDateTime& until)
{
    const bool wasHolding = IsHolding();
    m_until = until > Now() ? until : QDateTime();
    Store();
    WaitForEnd();
    Settle(wasHolding);
}

void AlarmPause::Resume()
{
    PauseUntil(QDateTime());
}

void AlarmPause::SetDesktopQuiet(bool quiet)
{
    if (quiet == m_desktopQuiet)
        return;
    const bool wasHolding = IsHolding();
    m_desktopQuiet = quiet;
    Settle(wasHolding);
}

bool AlarmPause::HoldPopup(const Packet& packet)
{
    if (!HoldNotification())
        return false;
    m_newestPopup = packet.GetText();
    return true;
}

bool AlarmPause::HoldNotification()
{
    if (!IsHolding())
        return false;
    ++m_heldCount;
    return true;
}

void AlarmPause::Settle(bool wasHolding)
{
    Q_EMIT Changed();
    if (!wasHolding || IsHolding())
        return;
    const QString newestPopup = std::exchange(m_newestPopup, QString());
    const int heldCount = std::exchange(m_heldCount, 0);
    Q_EMIT Released(newestPopup, heldCount);
}

void AlarmPause::Store()
{
    const QString value = m_until.isValid() ? m_until.toUTC().toString(Qt::ISODateWithMs) : QString();
    if (!m_profile.WriteString(kSection, kUntil, value))
        qCWarning(lcApp) << "could not store the pause of alarms; it ends with the program";
}

void AlarmPause::WaitForEnd()
{
    if (!m_until.isValid()) {
        m_endCheck.stop();
        return;
    }
    const qint64 leftMs = std::max<qint64>(0, Now().msecsTo(m_until));
    m_endCheck.start(int(std::min(leftMs, kLongestCheckMs)));
}

void AlarmPause::OnEndCheck()
{
    if (m_until.isValid() && Now() >= m_until)
        Resume();
    else
        WaitForEnd();
}
