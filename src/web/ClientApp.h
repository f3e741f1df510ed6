#pragma once

#include <memory>

class QWebEngineProfile;

// The browser side of the program: the one web profile that every page of
// every window shares, so cookies and storage are the same everywhere.
class ClientApp
{
public:
    ClientApp();
    // Every page must be gone before the profile goes: that is when the
    // engine writes the cookie store to disk.
    ~ClientApp();

    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    QWebEngineProfile* Profile() const { return m_pProfile.get(); }

private:
    std::unique_ptr<QWebEngineProfile> m_pProfile;
};
