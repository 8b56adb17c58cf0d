/*
 * Builds the landing screen: a centred title, a word-wrapped subtitle and a rounded Login button
 * that pushes the LoginVC scene. On load it asks for the country list only when the shared store's
 * list is still empty, so a later visit after a successful load sends no request.
 */
#include "account/ViewController.h"

#include "core/ui/AccountForm.h"
#include "core/net/BackendCall.h"
#include "core/store/StoreManager.h"
#include "core/ui/SceneNavigation.h"
#include "core/ui/ScreenChrome.h"

#include <QLabel>
#include <QPushButton>

void ViewController::viewDidLoad()
{
    QWidget *root = view();
    auto *title = ScreenChrome::makeLabel(root, QStringLiteral("lbl_title"), 26, true);
    title->setText(QStringLiteral("Quorvantel"));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(20, 220, 335, 44);
    auto *subtitle = ScreenChrome::makeLabel(root, QStringLiteral("lbl_subtitle"), 12);
    subtitle->setText(QStringLiteral("Exchange contact cards with people nearby"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setGeometry(20, 268, 335, 44);

    auto *login = new QPushButton(QStringLiteral("Login"), root);
    login->setObjectName(QStringLiteral("btn_login"));
    login->setFocusPolicy(Qt::NoFocus);
    login->setGeometry(40, 520, 295, 48);
    // A radius of 24 is half the button's height of 48, which gives fully round ends.
    login->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 24px; font-weight: bold; }")
                             .arg(QLatin1String(ScreenChrome::kAccent)));
    connect(login, &QPushButton::clicked, this, &ViewController::LoginClick);

    // A fetch that failed leaves the list empty, so the next load of this screen tries again.
    if (StoreManager::shared()->country_list.isEmpty())
        CountryList_HTTPConnaction();
}

void ViewController::CountryList_HTTPConnaction()
{
    AccountForm::countryListCall(view()).start();
}

void ViewController::LoginClick()
{
    pushScene<LoginVC>(this);
}
