#pragma once
// The retry tags: a short text naming the request a screen repeats after a token refresh. The
// refresh hands the tag back as the object of one of the notifications below, and every screen
// compares it with the tags of its own requests.
#include <QString>

namespace RetryTags {

inline const QString UpdateProfile = QStringLiteral("UpdateProfile");
inline const QString UpdateProfileCard = QStringLiteral("UpdateProfileCard");
inline const QString DeleteCard = QStringLiteral("DeleteCard");
inline const QString forgot = QStringLiteral("forgot");
inline const QString SetUpdatePassword = QStringLiteral("SetUpdatePassword");
inline const QString PersonalCard = QStringLiteral("PersonalCard");
inline const QString BusinessCard = QStringLiteral("BusinessCard");
inline const QString UpdatePersonalCard = QStringLiteral("UpdatePersonalCard");
inline const QString SendOTPEdit = QStringLiteral("SendOTPEdit");
inline const QString UpdateStatusImage = QStringLiteral("UpdateStatusImage");
inline const QString DeleteStatusImage = QStringLiteral("DeleteStatusImage");
inline const QString LogoutClass = QStringLiteral("LogoutClass");
inline const QString getDefaultprofile = QStringLiteral("getDefaultprofile");
inline const QString setDefaultprofile = QStringLiteral("setDefaultprofile");
inline const QString FAQ = QStringLiteral("FAQ");
inline const QString AboutUS = QStringLiteral("AboutUS");
inline const QString ContactUS = QStringLiteral("ContactUS");
inline const QString AllConnectionList = QStringLiteral("AllConnectionList");
inline const QString SingleConnectionDelete = QStringLiteral("SingleConnectionDelete");
inline const QString MultiConnectionDelete = QStringLiteral("MultiConnectionDelete");
inline const QString WeekDayConnectionDelete = QStringLiteral("WeekDayConnectionDelete");
inline const QString AllSharedConnectionList = QStringLiteral("AllSharedConnectionList");
inline const QString SharedSingleConnectionDelete = QStringLiteral("SharedSingleConnectionDelete");
inline const QString SharedMultiConnectionDelete = QStringLiteral("SharedMultiConnectionDelete");
inline const QString SharedWeekDayConnectionDelete = QStringLiteral("SharedWeekDayConnectionDelete");
inline const QString RequestList = QStringLiteral("RequestList");
inline const QString SubmitRequestList = QStringLiteral("SubmitRequestList");
// The live channel, refused for its access token, opens again once the token is refreshed.
inline const QString LiveChannel = QStringLiteral("LiveChannel");

} // namespace RetryTags

// The notifications of a refresh; the object of each is the retry tag.
namespace TokenNotifications {

// New tokens are stored: repeat the request.
inline const QString UpdateToken = QStringLiteral("UpdateToken");
// The backend refused the refresh token: the session ends.
inline const QString TokenExpired = QStringLiteral("TokenExpired");
// The refresh did not get through (no answer, or another refusal): stop waiting, keep the data.
inline const QString TokenRefreshFailed = QStringLiteral("TokenRefreshFailed");

} // namespace TokenNotifications
