// The web login: probe, certificate check, login, session token, media
// port and logout against the controller's web application, each step a
// run of wget in a private work folder.
#pragma once

#include <string>
#include <vector>

#include "src/state.h"

// A failure of one step: an error class and its text (kClassNone: none).
struct LoginError {
  ErrorClass errorClass = kClassNone;
  std::string text;
  bool ok() const { return errorClass == kClassNone; }
  static LoginError None() { return {}; }
};

constexpr size_t kResponseLimit = 1024;

// Parsers of the web application's replies (no I/O).
LoginError ParseSessionCookie(const std::string& body, std::string* value);
// The cookie line "SessionCookie<TAB>value<CR><LF>" (at most 99 characters).
LoginError BuildCookieLine(const std::string& value, std::string* line);
// Replaces the cookie named test in a cookie jar by the session cookie line,
// keeping the jar lines before it and the test cookie's host and path fields.
// wget writes an IPv6 host with its port ("::1:8443") but does not match
// that text when it loads the jar: a host field equal to hostWithPort is
// written without the port.
LoginError RewriteCookieJar(const std::string& jar, const std::string& cookieLine, std::string* out,
                            const std::string& hostWithPort = "");
LoginError ParseSessionToken(const std::string& body, std::string* token);
LoginError ParseMediaPort(const std::string& body, bool secure, int* cdPort);
// application/x-www-form-urlencoded form of a text.
std::string FormEncode(const std::string& text);
// The login form body with the user name and password encoded.
std::string LoginFormBody(const std::string& user, const std::string& password);
// The URL host for an address: IPv6 literals in brackets.
std::string UrlHost(const std::string& address);

// Runs the whole sequence with the process state; ends the process through
// PrintErr on failure.
void WebLogin(bool tlsMedia);

// Runs a program found in /sbin:/usr/sbin:/bin:/usr/bin with only that PATH
// in its environment, in folder, with a mask that gives others nothing;
// its exit status, or -1 when it could not be run.
int RunProgram(const char* name, const std::vector<std::string>& args, const std::string& folder);
