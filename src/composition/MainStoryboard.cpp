/*
 * Builds the storyboard "Main". The four feature groups register their scenes, then a navigation
 * scene wrapping the landing screen is registered and made the initial one. kScenes is a separate
 * list of scene identifiers, handed out by mainStoryboardScenes.
 */
#include "composition/MainStoryboard.h"

#include "account/AccountScenes.h"
#include "account/ViewController.h"
#include "cards/CardScenes.h"
#include "connections/ConnectionScenes.h"
#include "core/ui/SceneNavigation.h"
#include "home/HomeScenes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <QStringList>

namespace {

// Every scene the application names.
const QStringList kScenes = {
    sceneIdentifier<ViewController>(),     sceneIdentifier<LoginVC>(),          sceneIdentifier<RegisterVC>(),
    sceneIdentifier<OTPVerifyVC>(),        sceneIdentifier<ForgotVC>(),         sceneIdentifier<SearchVC>(),
    sceneIdentifier<ChangePwdVC>(),        sceneIdentifier<UpdatePasswordVC>(), sceneIdentifier<HomeVC>(),
    sceneIdentifier<SliderVC>(),           sceneIdentifier<FriendlyCardVC>(),   sceneIdentifier<BusinessCardVC>(),
    sceneIdentifier<EditPersonalCardVC>(), sceneIdentifier<EditBusinessCardVC>(), sceneIdentifier<ViewBusinessCardVC>(),
    sceneIdentifier<ProfileVC>(),          sceneIdentifier<ChatVC>(),           sceneIdentifier<ClearLinkVC>(),
    sceneIdentifier<SharedConnectsVC>(),   sceneIdentifier<RequestsListVC>(),   sceneIdentifier<RequestsReceiveVC>(),
    sceneIdentifier<FAQVc>(),              sceneIdentifier<AboutUsVC>(),        sceneIdentifier<ContactUsVC>(),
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
    main.registerScene(QStringLiteral("InitialNavigation"), [] {
        auto *navigation =
            new platform::NavigationController(instantiateScene<ViewController>());
        navigation->setNavigationBarHidden(true);
        return navigation;
    });
    // This name must match the one registered just above.
    main.setInitialScene(QStringLiteral("InitialNavigation"));
}
