#pragma once
// The sign-in provider as the local backend plays it in tests and local runs: the login dialog
// (authorization code with PKCE, loopback redirect only), the token exchange and the Graph
// requests "me" and "me/permissions". A token it issues is one that "login" accepts.
//
// The person in the browser is simulated by extra query items on the dialog URL:
//   fb_user=<id>       who is signed in to the provider (default: the first profile)
//   decline=<a,b>      permissions the person unticks
//   cancel=1           the person closes the dialog
#include <QString>

namespace FacebookProvider {

inline const QString kDialogPath = QStringLiteral("/facebook/dialog/oauth");
inline const QString kTokenPath = QStringLiteral("/facebook/graph/oauth/access_token");
inline const QString kGraphBasePath = QStringLiteral("/facebook/graph/");

} // namespace FacebookProvider
