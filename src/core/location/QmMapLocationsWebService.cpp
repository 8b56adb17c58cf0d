// The location service's map web-service queries.
#include "core/location/MapServiceSettings.h"
#include "core/location/QmMapLocations.h"

#include "platform/foundation/Foundation.h"
#include "platform/net/URLSession.h"

#include <QJsonArray>
#include <QJsonDocument>

// Joins the configured host with the given path and query, sends one GET on a fresh default
// session, and calls completion exactly once. A transport error passes its description. An answer
// whose "status" reads "OK" passes what the result callback extracts, with "Success". Anything
// else passes failureMessage. The result callback runs only on an OK answer.
void QmMapLocations::requestMapService(const QString &pathAndQuery, const QString &failureMessage,
                                       const std::function<QJsonValue(const QJsonObject &answer)> &result,
                                       const Completion &completion)
{
    // The whole address is escaped as UTF-8 text; the key is a setting, never built in.
    const QUrl url = QUrl::fromUserInput(MapServiceSettings::host() + pathAndQuery);
    auto session = platform::URLSession::sessionWithDefaultConfiguration();
    auto task = session->dataTaskWithRequest(
        platform::URLRequest(url),
        [completion, failureMessage, result](const QByteArray &data, const platform::HTTPURLResponse &,
                                             const std::optional<platform::URLError> &error) {
            // A transport error wins over any body: the answer is not parsed and result is not
            // called.
            if (error) {
                completion(QJsonValue(), false, error->localizedDescription);
                return;
            }
            // A body that is not JSON, or not an object, parses to an empty object; its missing
            // "status" differs from "OK", so it takes the failureMessage branch.
            const QJsonObject answer = QJsonDocument::fromJson(data).object();
            if (answer.value(QLatin1String("status")).toString() == QLatin1String("OK"))
                completion(result(answer), true, QStringLiteral("Success"));
            else
                completion(QJsonValue(), false, failureMessage);
        });
    task->resume();
}

void QmMapLocations::getSearchingAddressesFromGoogle(const QString &search, const QString &country,
                                                     const Completion &completion)
{
    const QString key = MapServiceSettings::apiKey();
    // The country filter is added only for a code of one to three characters. So "in" restricts
    // the predictions, while an empty country or "Indi" sends the query without components.
    const QString path =
        country.length() >= 1 && country.length() <= 3
            ? QStringLiteral("/maps/api/place/autocomplete/json?input=%1&components=country:%2&types=geocode&language=en-US&key=%3")
                  .arg(search, country, key)
            : QStringLiteral("/maps/api/place/autocomplete/json?input=%1&types=geocode&language=en-US&key=%2").arg(search, key);
    // On success the completion gets "predictions" as sent, which is an undefined value when the
    // answer lacks it.
    requestMapService(path, QStringLiteral("Not getting address."),
                      [](const QJsonObject &answer) { return answer.value(QLatin1String("predictions")); }, completion);
}

void QmMapLocations::getLatitudeAndLongitudeFromGoogle(const QString &placeId, const Completion &completion)
{
    requestMapService(
        QStringLiteral("/maps/api/place/details/json?placeid=%1&language=en-US&key=%2").arg(placeId, MapServiceSettings::apiKey()),
        QStringLiteral("Not getting latitude and longtitude."),
        [](const QJsonObject &answer) {
            // Walks result, then geometry, then location. A missing level gives an empty object,
            // so the success carries an undefined value rather than a failure.
            return answer.value(QLatin1String("result")).toObject().value(QLatin1String("geometry")).toObject().value(
                QLatin1String("location"));
        },
        completion);
}

void QmMapLocations::getAdderssFromGoogle(const QString &latlng, const Completion &completion)
{
    requestMapService(
        QStringLiteral("/maps/api/geocode/json?latlng=%1&language=en-US&sensor=true&key=%2").arg(latlng, MapServiceSettings::apiKey()),
        QStringLiteral("Not getting address."),
        [](const QJsonObject &answer) {
            const QJsonObject first = answer.value(QLatin1String("results")).toArray().first().toObject();
            // Every address key starts as empty text, so the completion sees all nine keys plus
            // latitude and longitude whichever components arrived.
            QJsonObject address{{"address", first.value(QLatin1String("formatted_address"))},
                                {"address1", ""}, {"address2", ""}, {"address3", ""}, {"city", ""},
                                {"district", ""}, {"state", ""},    {"country", ""},  {"zipcode", ""}};
            // The first type of a component, in this order, decides where its name goes.
            const QList<QPair<QString, QString>> typeToKey = {
                {"street_number", "address1"}, {"route", "address1"},          {"sublocality_level_2", "address2"},
                {"sublocality_level_1", "address3"}, {"locality", "city"}, {"administrative_area_level_2", "district"},
                {"administrative_area_level_1", "state"}, {"country", "country"}, {"postal_code", "zipcode"}};
            for (const QJsonValue &componentValue : first.value(QLatin1String("address_components")).toArray()) {
                const QJsonObject component = componentValue.toObject();
                const QJsonArray types = component.value(QLatin1String("types")).toArray();
                // The table is searched in its order, and the first listed type a component
                // carries wins. A component typed both "locality" and "political" goes to city;
                // one with no listed type is ignored.
                for (const auto &[type, key] : typeToKey) {
                    if (!types.contains(type))
                        continue;
                    // A route only fills the first line while no street number has.
                    if (type == QLatin1String("route") && !address.value(key).toString().isEmpty())
                        break;
                    // A later component of the same type replaces the earlier name, because insert
                    // overwrites the key.
                    address.insert(key, component.value(QLatin1String("long_name")));
                    break;
                }
            }
            const QJsonObject location =
                first.value(QLatin1String("geometry")).toObject().value(QLatin1String("location")).toObject();
            // Coordinates are stored as the text platform::describe makes of them, so readers of
            // the address get strings, not numbers.
            address.insert("latitude", platform::describe(location.value(QLatin1String("lat"))));
            address.insert("longitude", platform::describe(location.value(QLatin1String("lng"))));
            return QJsonValue(address);
        },
        completion);
}

void QmMapLocations::GetPolylineSource(const QString &origin, const QString &destination, const Completion &completion)
{
    // With alternatives requested, "routes" may hold several entries; the completion gets the
    // array as sent.
    requestMapService(QStringLiteral("/maps/api/directions/json?origin=%1&destination=%2&mode=driving&language=en-US&key=%3"
                                     "&alternatives=true&optimistic=true")
                          .arg(origin, destination, MapServiceSettings::apiKey()),
                      QStringLiteral("Not getting polylines"),
                      [](const QJsonObject &answer) { return answer.value(QLatin1String("routes")); }, completion);
}
