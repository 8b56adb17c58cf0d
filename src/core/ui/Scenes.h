#pragma once
// The scenes of the storyboard "Main". A scene is named after its controller's class, and it is
// declared here, below the features, so that any screen or the application delegate can make or
// push it by its class (pushScene<T>) without including the feature it belongs to. A scene that is
// not declared here, or is misspelt, does not compile.

// The identifier of the scene whose controller is `Scene`; only declared scenes have one.
template <class Scene>
struct SceneIdentifier;

#define QV_SCENE(Class)                                                                                  \
    class Class;                                                                                         \
    template <>                                                                                          \
    struct SceneIdentifier<Class>                                                                        \
    {                                                                                                    \
        static constexpr const char name[] = #Class;                                                     \
    };

// The account screens. The landing screen (class ViewController) declares itself where it is
// defined: declared here, its name would clash with the platform's in screens that use that.
QV_SCENE(LoginVC)
QV_SCENE(RegisterVC)
QV_SCENE(OTPVerifyVC)
QV_SCENE(ForgotVC)
QV_SCENE(SearchVC)
QV_SCENE(ChangePwdVC)
QV_SCENE(UpdatePasswordVC)
// The home screen, its side menu and the information and chat screens.
QV_SCENE(HomeVC)
QV_SCENE(SliderVC)
QV_SCENE(FAQVc)
QV_SCENE(AboutUsVC)
QV_SCENE(ContactUsVC)
QV_SCENE(ChatVC)
// The cards.
QV_SCENE(FriendlyCardVC)
QV_SCENE(BusinessCardVC)
QV_SCENE(EditPersonalCardVC)
QV_SCENE(EditBusinessCardVC)
QV_SCENE(ViewBusinessCardVC)
QV_SCENE(ProfileVC)
// The connections.
QV_SCENE(ClearLinkVC)
QV_SCENE(SharedConnectsVC)
QV_SCENE(RequestsListVC)
QV_SCENE(RequestsReceiveVC)
