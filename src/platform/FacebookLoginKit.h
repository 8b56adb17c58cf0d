#pragma once
// The Facebook login kit's application hooks: the launch hand-off and the URLs that open the
// application. The sign-in flow itself lives beside them.
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class Application;

class FacebookLoginKit
{
public:
    static FacebookLoginKit &shared();

    bool didFinishLaunchingWithOptions(Application *application, const QVariantMap &options);
    // Answers whether the URL was the kit's own (a login redirect); others are not handled.
    bool openURL(Application *application, const QUrl &url, const QString &sourceApplication,
                 const QVariant &annotation);

private:
    FacebookLoginKit() = default;
    bool m_launched = false;
};

} // namespace platform
