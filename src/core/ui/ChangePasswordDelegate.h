#pragma once
// Told of a changed phone number by the one-time password entry (no screen calls it yet).
#include <QString>

class ChangePasswordDelegate
{
public:
    virtual ~ChangePasswordDelegate() = default;
    virtual void ChnagedPhoneAndDialCode(const QString &phone, const QString &dial_code, const QString &counry_code) = 0;
};
