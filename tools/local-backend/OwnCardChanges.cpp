/*
 * Carries the steps that the own-card endpoints share. storeUploadedImage checks a request's image
 * part and stores it as the caller's upload. replaceImage then hands that path to changeAccount.
 * changeAccount applies a change to the live account and saves it, and puts the old account back
 * when the save fails. Either way, the state removes the pictures that the account no longer
 * names.
 */
#include "OwnCardChanges.h"

#include "MultipartParser.h"

BackendReply unknownCustomer()
{
    return BackendReply::failure(BackendCode::NotSignedIn, QStringLiteral("Unknown customer"));
}

BackendReply storageFailed()
{
    return BackendReply::failure(BackendCode::StorageFailed, QStringLiteral("Something went wrong, please try again"));
}

BackendReply changeAccount(BackendState &state, const QString &customerId, const std::function<void(Account &)> &change,
                           const QJsonObject &data, const QString &message)
{
    Account *account = state.accountById(customerId);
    if (!account)
        return unknownCustomer();
    // A full copy is taken before the change, so a refused save can restore every field, not only
    // the ones the change touched.
    const Account previous = *account;
    change(*account);
    if (!state.saveAccount(*account)) {
        // The refused version is kept before restoring, so a picture it newly named, which the
        // restored account no longer names, can be removed.
        const Account refused = *account;
        *account = previous;
        state.removePicturesDropped(refused, previous); // an upload the refused change would have named
        return storageFailed();
    }
    // Once the change is stored, the pictures that go are those the previous account named and the
    // new one does not, e.g. an old photo replaced by an upload.
    state.removePicturesDropped(previous, *account);
    return BackendReply::success(data, message);
}

bool hasImagePart(const ReceivedRequest &request)
{
    const MultipartPart *image = request.part(QStringLiteral("image"));
    return image && image->hasFilename;
}

std::variant<QString, BackendReply> storeUploadedImage(BackendState &state, const ReceivedRequest &request)
{
    // A body the multipart parser could not read is refused first, before the caller is even
    // looked up.
    if (!request.parseError.isEmpty())
        return BackendReply::failure(BackendCode::InvalidInput, QStringLiteral("The upload could not be read"));
    if (!state.accountById(request.customerId))
        return unknownCustomer();
    const MultipartPart *image = request.part(QStringLiteral("image"));
    // A part without a file name, or with no bytes, counts as no image.
    if (!image || !image->hasFilename || image->bytes.isEmpty())
        return BackendReply::failure(BackendCode::InvalidInput, QStringLiteral("Please choose an image"));
    QString error;
    const QString path = state.uploads().store(request.customerId, image->bytes, &error);
    // An empty path is the store's refusal, and its error text becomes the message.
    if (path.isEmpty())
        return BackendReply::failure(BackendCode::InvalidInput, error);
    return path;
}

BackendReply replaceImage(BackendState &state, const ReceivedRequest &request, const QString &key,
                          const std::function<void(Account &, const QString &path)> &record, const QString &message)
{
    const auto stored = storeUploadedImage(state, request);
    // The variant holds either the stored path or the refusal to answer with; a refusal means
    // nothing was stored.
    if (const auto *refusal = std::get_if<BackendReply>(&stored))
        return *refusal;
    const QString path = std::get<QString>(stored);
    // The lambda captures record and path by reference, which holds because changeAccount calls it
    // before returning. A save that fails removes the just-stored file again.
    return changeAccount(
        state, request.customerId, [&record, &path](Account &account) { record(account, path); }, QJsonObject{{key, path}},
        message);
}
