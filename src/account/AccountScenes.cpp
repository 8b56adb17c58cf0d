#include "account/AccountScenes.h"

#include "account/ChangePwdVC.h"
#include "account/ForgotVC.h"
#include "account/LoginVC.h"
#include "account/OTPVerifyVC.h"
#include "account/RegisterVC.h"
#include "account/SearchVC.h"
#include "account/UpdatePasswordVC.h"
#include "core/ui/ViewController.h"
#include "platform/ui/Storyboard.h"

void registerAccountScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("ViewController"), [] { return new ViewController; });
    main.registerScene(QStringLiteral("LoginVC"), [] { return new LoginVC; });
    main.registerScene(QStringLiteral("SearchVC"), [] { return new SearchVC; });
    main.registerScene(QStringLiteral("RegisterVC"), [] { return new RegisterVC; });
    main.registerScene(QStringLiteral("OTPVerifyVC"), [] { return new OTPVerifyVC; });
    main.registerScene(QStringLiteral("ForgotVC"), [] { return new ForgotVC; });
    main.registerScene(QStringLiteral("ChangePwdVC"), [] { return new ChangePwdVC; });
    main.registerScene(QStringLiteral("UpdatePasswordVC"), [] { return new UpdatePasswordVC; });
}
