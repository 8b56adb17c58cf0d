#include "app/MainStoryboard.h"

#include "account/AccountScenes.h"
#include "cards/CardScenes.h"
#include "connections/ConnectionScenes.h"
#include "home/HomeScenes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <QStringList>

namespace {

// Every scene the application names.
const QStringList kScenes = {
    QStringLiteral("ViewController"),     QStringLiteral("LoginVC"),          QStringLiteral("RegisterVC"),
    QStringLiteral("OTPVerifyVC"),        QStringLiteral("ForgotVC"),         QStringLiteral("SearchVC"),
    QStringLiteral("ChangePwdVC"),        QStringLiteral("UpdatePasswordVC"), QStringLiteral("HomeVC"),
    QStringLiteral("SliderVC"),           QStringLiteral("FriendlyCardVC"),   QStringLiteral("BusinessCardVC"),
    QStringLiteral("EditPersonalCardVC"), QStringLiteral("EditBusinessCardVC"), QStringLiteral("ViewBusinessCardVC"),
    QStringLiteral("ProfileVC"),          QStringLiteral("ChatVC"),           QStringLiteral("ClearLinkVC"),
    QStringLiteral("SharedConnectsVC"),   QStringLiteral("RequestsListVC"),   QStringLiteral("RequestsReceiveVC"),
    QStringLiteral("FAQVc"),              QStringLiteral("AboutUsVC"),        QStringLiteral("ContactUsVC"),
};

} // namespace

QStringList mainStoryboardScenes()
{
    return kScenes;
}

void registerMainStoryboard()
{
    platform::Storyboard &main = platform::Storyboard::named(QStringLiteral("Main"));
    registerAccountScenes(main);
    registerCardScenes(main);
    registerHomeScenes(main);
    registerConnectionScenes(main);
    // The storyboard starts with the landing screen at the root of a navigation without a bar.
    main.registerScene(QStringLiteral("InitialNavigation"), [&main] {
        auto *navigation =
            new platform::NavigationController(main.instantiateViewControllerWithIdentifier(QStringLiteral("ViewController")));
        navigation->setNavigationBarHidden(true);
        return navigation;
    });
    main.setInitialScene(QStringLiteral("InitialNavigation"));
}
