// The signed-in user's own business card, as its editor changes it: the card's fields and work
// experience, the business photo, and the photographed card (add or replace, and remove).
// Uploaded images are kept by UploadedImages (generated names, a size limit, image content only).
#include "Endpoints.h"
#include "LocalBackend.h"
#include "OwnCardChanges.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace {

// Far above anything a person types into one field of the card.
constexpr int kMaxFieldLength = 500;
constexpr int kMaxExperienceRows = 100;

const char *const kProfileFields[] = {"professional_name", "business_email", "designation",   "business_mobile",
                                      "business_location", "company_name",   "business_dial_code"};
const char *const kExperienceFields[] = {"company_name", "designation", "duration"};

// A text of the card: a text as sent, a whole number as its digits (a client may send the dial
// code or a duration as a number). Anything else, or a text too long, is refused.
std::optional<QString> cardText(const QJsonValue &value)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        text = QString::number(value.toInteger());
    else if (value.isUndefined() || value.isNull())
        text = QString();
    else
        return std::nullopt;
    if (text.size() > kMaxFieldLength)
        return std::nullopt;
    return text;
}

// The card's new fields from the "data" JSON text; the card image is not among them.
std::optional<QJsonObject> cardFields(const QString &data, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) {
        *error = QStringLiteral("The business card could not be read");
        return std::nullopt;
    }
    const QJsonObject sent = document.object();
    QJsonObject fields;
    for (const char *key : kProfileFields) {
        const std::optional<QString> text = cardText(sent.value(QLatin1String(key)));
        if (!text) {
            *error = QStringLiteral("The field \"%1\" is not valid").arg(QLatin1String(key));
            return std::nullopt;
        }
        fields.insert(QLatin1String(key), *text);
    }
    const QJsonValue experience = sent.value(QStringLiteral("experience"));
    if (!experience.isArray() && !experience.isUndefined() && !experience.isNull()) {
        *error = QStringLiteral("The work experience is not a list");
        return std::nullopt;
    }
    const QJsonArray rows = experience.toArray();
    if (rows.size() > kMaxExperienceRows) {
        *error = QStringLiteral("At most %1 work experience entries can be kept").arg(kMaxExperienceRows);
        return std::nullopt;
    }
    QJsonArray kept;
    for (const QJsonValue &row : rows) {
        if (!row.isObject()) {
            *error = QStringLiteral("A work experience entry is not valid");
            return std::nullopt;
        }
        QJsonObject entry;
        for (const char *key : kExperienceFields) {
            const std::optional<QString> text = cardText(row.toObject().value(QLatin1String(key)));
            if (!text) {
                *error = QStringLiteral("A work experience entry is not valid");
                return std::nullopt;
            }
            entry.insert(QLatin1String(key), *text);
        }
        kept.append(entry);
    }
    fields.insert(QStringLiteral("experience"), kept);
    return fields;
}

} // namespace

void registerBusinessCardEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    const auto post = QHttpServerRequest::Method::Post;
    const auto signedIn = LocalBackend::Access::SignedIn;

    // "data": the JSON text of the card's fields and its work experience.
    backend.addEndpoint(QStringLiteral("updateBusinessProfile"), post, signedIn, [&state](const ReceivedRequest &request) {
        QString error;
        const std::optional<QJsonObject> fields = cardFields(request.field(QStringLiteral("data")), &error);
        if (!fields)
            return BackendReply::failure(BackendCode::InvalidInput, error);
        return changeAccount(
            state, request.customerId,
            [&fields](Account &account) {
                for (auto it = fields->constBegin(); it != fields->constEnd(); ++it)
                    account.businessCard.insert(it.key(), it.value());
            },
            *fields, QStringLiteral("Business profile updated successfully"));
    });

    backend.addEndpoint(QStringLiteral("updateBusinessImage"), post, signedIn, [&state](const ReceivedRequest &request) {
        return replaceImage(
            state, request, QStringLiteral("business_image"),
            [](Account &account, const QString &path) { account.record.insert(QStringLiteral("business_image"), path); },
            QStringLiteral("Business image updated successfully"));
    });

    backend.addEndpoint(QStringLiteral("updateBusinessCard"), post, signedIn, [&state](const ReceivedRequest &request) {
        return replaceImage(
            state, request, QStringLiteral("business_card"),
            [](Account &account, const QString &path) { account.businessCard.insert(QStringLiteral("business_card"), path); },
            QStringLiteral("Business card updated successfully"));
    });

    backend.setBodyLimit(QStringLiteral("updateBusinessImage"), LocalBackend::kUploadBodyLimit);
    backend.setBodyLimit(QStringLiteral("updateBusinessCard"), LocalBackend::kUploadBodyLimit);

    backend.addEndpoint(QStringLiteral("deleteBusinessCard"), post, signedIn, [&state](const ReceivedRequest &request) {
        return changeAccount(
            state, request.customerId,
            [](Account &account) { account.businessCard.insert(QStringLiteral("business_card"), QString()); },
            QJsonObject{{QStringLiteral("business_card"), QString()}}, QStringLiteral("Business card deleted successfully"));
    });
}
