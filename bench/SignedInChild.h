#pragma once
// The child process of a whole-application benchmark, started signed in: the user's details are
// stored as after a sign-in (and the token pair the parent's backend issued, when it passed one:
// a stored session without both tokens ends at start-up), then the application launches and its
// start-up opens the home screen.
#include "BenchChild.h"
#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace signedinchild {

// The parent passes the child its tokens in these variables.
inline const QString kAccessTokenVariable = QStringLiteral("QV_BENCH_ACCESS_TOKEN");
inline const QString kRefreshTokenVariable = QStringLiteral("QV_BENCH_REFRESH_TOKEN");

inline void passTokens(QProcessEnvironment &environment, const QString &accessToken, const QString &refreshToken)
{
    environment.insert(kAccessTokenVariable, accessToken);
    environment.insert(kRefreshTokenVariable, refreshToken);
}

// The environment of a child signed in as the customer against the parent's local backend: an
// empty home, no keyring (the tokens live in memory for the run), the backend's addresses and the
// token pair it issued.
template<typename Backend>
QProcessEnvironment environmentFor(Backend &backend, const QTemporaryDir &home, const QString &customerId)
{
    QProcessEnvironment environment = benchchild::isolatedEnvironment(home);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("QUORVANTEL_BACKEND_URL"), backend.baseUrl().toString());
    environment.insert(QStringLiteral("QUORVANTEL_WEBSOCKET_PORT"), QString::number(backend.webSocketPort()));
    const auto tokens = backend.issueTokens(customerId);
    passTokens(environment, tokens.accessToken, tokens.refreshToken);
    return environment;
}

// Launches the application (its QApplication made by the caller) signed in as the customer and
// gives the screen on top once the start-up has run (the home screen), or nullptr.
inline platform::ViewController *launch(const QString &customerId)
{
    QApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QApplication::setApplicationName(QStringLiteral("Quorvantel"));
    registerMainStoryboard();
    platform::UserDefaults::standard().setDictionary(
        QJsonObject{{"customer_id", customerId}, {"default_profile", "3"}, {"is_password_set", "1"}},
        QStringLiteral("userDetails"));
    if (qEnvironmentVariableIsSet(qPrintable(kAccessTokenVariable))) {
        platform::SecureStore::shared().setString(qEnvironmentVariable(qPrintable(kAccessTokenVariable)),
                                                  QStringLiteral("auth_key"));
        platform::SecureStore::shared().setString(qEnvironmentVariable(qPrintable(kRefreshTokenVariable)),
                                                  QStringLiteral("refresh_token"));
    }
    platform::Application &application = platform::Application::shared();
    application.launch(new AppDelegate, QVariantMap(), true);
    auto *navigation = qobject_cast<platform::NavigationController *>(application.window()->rootViewController());
    return navigation ? navigation->topViewController() : nullptr;
}

} // namespace signedinchild
