#pragma once
// What the endpoints that change the caller's own cards share: the refusals for an unknown caller
// and for a change that cannot be stored, a change stored or undone as a whole, and the uploaded
// image of a request kept as a file of the caller and recorded in the account.
#include "BackendReply.h"
#include "BackendState.h"
#include "ReceivedRequest.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <variant>

BackendReply unknownCustomer();
BackendReply storageFailed();

// Changes the caller's account and stores it; a change that cannot be stored is undone. The
// uploaded pictures that no account names afterwards go: those the change replaced or removed once
// it is stored, and one it brought once it is undone.
BackendReply changeAccount(BackendState &state, const QString &customerId, const std::function<void(Account &)> &change,
                           const QJsonObject &data, const QString &message);

// Whether the request carries a file as its part "image".
bool hasImagePart(const ReceivedRequest &request);

// The image file of the request's part "image" kept under a generated name: its path under the
// image base, or the refusal to give (an upload that could not be read, no image, not an image,
// too large).
std::variant<QString, BackendReply> storeUploadedImage(BackendState &state, const ReceivedRequest &request);

// The image upload of a photo or card image: the uploaded image kept, its path recorded in the
// caller's account by `record`, and answered as {key: path} with the message.
BackendReply replaceImage(BackendState &state, const ReceivedRequest &request, const QString &key,
                          const std::function<void(Account &, const QString &path)> &record, const QString &message);
