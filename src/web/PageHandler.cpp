#include "web/PageHandler.h"

#include "app/AppSettings.h"
#include "app/Logging.h"
#include "web/BrowserView.h"

PageHandler::PageHandler(const QStringList& trustedOrigins, ProfileStore* pStore, WindowRegistry* pWindows,
                             const Intervals& timings)
    : m_store(pStore)
    , m_windows(pWindows)
    , m_timings(timings)
{
    SetTrustedOrigins(trustedOrigins);
}

void PageHandler::SetTrustedOrigins(const QStringList& trustedOrigins)
{
    m_trustedOrigins.clear();
    for (const QString& strOrigin : trustedOrigins) {
        const QString strNormal = AppSettings::OriginOf(strOrigin);
        if (!strNormal.isEmpty())
            m_trustedOrigins.append(strNormal);
    }
}

bool PageHandler::IsTrusted(const QString& strOrigin) const
{
    // An origin as the list holds it is trusted without being parsed again.
    if (m_trustedOrigins.contains(strOrigin))
        return true;
    const QString strNormal = AppSettings::OriginOf(strOrigin);
    return !strNormal.isEmpty() && m_trustedOrigins.contains(strNormal);
}

void PageHandler::OnJsPacket(BrowserView* pBrowser, const QString& topOrigin, const QString& frameOrigin,
                             const QStringList& texts)
{
    // A foreign page, or a foreign frame inside one of ours, may not drive the
    // program; nor may any frame inside a foreign page, which could relay
    // whatever origin it likes.
    if (!IsTrusted(topOrigin) || !IsTrusted(frameOrigin)) {
        qCDebug(lcWeb) << texts.size() << "packets from an untrusted frame dropped:" << frameOrigin << "in"
                       << topOrigin;
        return;
    }
    for (const QString& text : texts) {
        if (!text.isEmpty())
            qCDebug(lcPacket) << "from page:" << text;
    }
    pBrowser->Deliver(texts);
}
