// The home screen's endpoints: the signed-in user's default card and logout.
#include "Endpoints.h"
#include "LocalBackend.h"

void registerHomeEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();

    backend.addEndpoint(QStringLiteral("getDefaultprofile"), QHttpServerRequest::Method::Get,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            // Signed-in access supplies a customer id; an id with no account in
                            // the state is answered as not signed in.
                            const Account *account = state.accountById(request.customerId);
                            if (!account)
                                return BackendReply::failure(BackendCode::NotSignedIn,
                                                             QStringLiteral("Unknown customer"));
                            return BackendReply::success(
                                QJsonObject{{QStringLiteral("default_profile"), account->defaultProfile()}},
                                QStringLiteral("Default profile"));
                        });

    backend.addEndpoint(QStringLiteral("setDefaultprofile"), QHttpServerRequest::Method::Post,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            Account *account = state.accountById(request.customerId);
                            if (!account)
                                return BackendReply::failure(BackendCode::NotSignedIn,
                                                             QStringLiteral("Unknown customer"));
                            // The value must be integer text from CardType::Friendly to
                            // CardType::Both inclusive; white space around it is trimmed first,
                            // while empty text, "x" or "1.5" fail toInt and are refused.
                            const QString text = request.field(QStringLiteral("default_profile")).trimmed();
                            bool isNumber = false;
                            const int profile = text.toInt(&isNumber);
                            if (!isNumber || profile < CardType::Friendly || profile > CardType::Both)
                                return BackendReply::failure(
                                    BackendCode::InvalidInput,
                                    QStringLiteral("Please choose the friendly card, the business card or both"));
                            // The whole record is copied before the change, so a failed save
                            // restores it and the account in memory keeps matching what was
                            // stored.
                            QJsonObject previous = account->record;
                            account->record.insert(QStringLiteral("default_profile"), profile);
                            if (!state.saveAccount(*account)) {
                                account->record = previous;
                                return BackendReply::failure(BackendCode::StorageFailed,
                                                             QStringLiteral("Something went wrong, please try again"));
                            }
                            // The answer gives the parsed number, so " 2 " comes back as 2.
                            return BackendReply::success(QJsonObject{{QStringLiteral("default_profile"), profile}},
                                                         QStringLiteral("Default profile updated"));
                        });

    // Ends every session of the caller: its access and refresh tokens stop working.
    backend.addEndpoint(QStringLiteral("logout"), QHttpServerRequest::Method::Post,
                        LocalBackend::Access::SignedIn, [&state](const ReceivedRequest &request) {
                            // Revokes every token of the caller's customer id, the one used for
                            // this very call included; the reply is still a success.
                            state.tokens().revokeCustomer(request.customerId);
                            return BackendReply::success(QJsonObject(), QStringLiteral("Logged out successfully"));
                        });
}
