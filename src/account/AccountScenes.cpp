/*
 * Registers the account screens with the main storyboard. registerAccountScenes hands each of its
 * eight screen classes to registerScene in a fixed order, from the first view controller to the
 * password update.
 */
#include "account/AccountScenes.h"

#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/LoginVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/UpdatePasswordVC.h"
#include "account/ViewController.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/SearchVC.h"

void registerAccountScenes(platform::Storyboard &main)
{
    registerScene<ViewController>(main);
    registerScene<LoginVC>(main);
    registerScene<SearchVC>(main);
    registerScene<RegisterVC>(main);
    registerScene<OTPVerifyVC>(main);
    registerScene<ForgotVC>(main);
    registerScene<ChangePwdVC>(main);
    registerScene<UpdatePasswordVC>(main);
}
