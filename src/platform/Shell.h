#pragma once

class QString;
class QUrl;

namespace Shell {

// True for an http or https address with a host: a web page, nothing else.
bool IsWebAddress(const QUrl& url);

// Opens a web address in the user's browser. Only http and https addresses
// with a host go there: never a file, a program or another scheme that a page
// or the server could name. False when the address was not opened.
bool OpenWebAddress(const QString& strUrl);

} // namespace Shell
