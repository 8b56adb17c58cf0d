#include "account/AccountScenes.h"

#include "account/LoginVC.h"
#include "account/SearchVC.h"
#include "core/ui/ViewController.h"
#include "platform/ui/Storyboard.h"

void registerAccountScenes(platform::Storyboard &main)
{
    main.registerScene(QStringLiteral("ViewController"), [] { return new ViewController; });
    main.registerScene(QStringLiteral("LoginVC"), [] { return new LoginVC; });
    main.registerScene(QStringLiteral("SearchVC"), [] { return new SearchVC; });
}
