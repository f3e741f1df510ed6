#pragma once

#include <QObject>

class ClientPage;

// The object a page's top frame reaches through its web channel. The channel
// tells it nothing of the caller, so it names the caller itself: the top
// frame's origin is the page's own address, a sub-frame's origin is the one
// the browser gave its relayed message.
class ClientBridge : public QObject
{
    Q_OBJECT
public:
    explicit ClientBridge(ClientPage* pPage);

public Q_SLOTS:
    void jsPacket(const QString& strText, const QString& strCallback);
    void jsPacketFromFrame(const QString& strOrigin, const QString& strText, const QString& strCallback);

private:
    ClientPage* m_pPage;
};
