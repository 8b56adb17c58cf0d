/*
 * Reads a simulated person's script from fixture JSON. Coordinates are required. The behaviours
 * come as one string or as an array of strings and are applied in order. The first problem stops
 * the read with a message in error; otherwise the filled Simulation is returned.
 */
#include "Simulation.h"

#include "ConnectionBook.h"

#include <QJsonArray>
#include <QStringList>

std::optional<Simulation> Simulation::fromJson(const QJsonObject &object, QString *error)
{
    Simulation simulation;
    const auto position = GeoPoint::fromValues(object.value(QStringLiteral("lat")),
                                               object.value(QStringLiteral("lng")));
    if (!position) {
        *error = QStringLiteral("needs \"lat\" and \"lng\"");
        return std::nullopt;
    }
    simulation.position = *position;

    const QJsonValue behaviourValue = object.value(QStringLiteral("behaviour"));
    QStringList behaviours;
    // A string and an array feed the same list, and any other type yields an empty array. A
    // missing "behaviour" therefore means no answer and no sharing on sight.
    if (behaviourValue.isString())
        behaviours.append(behaviourValue.toString());
    for (const QJsonValue &value : behaviourValue.toArray())
        behaviours.append(value.toString());

    for (const QString &behaviour : behaviours) {
        const bool answers = behaviour == QLatin1String("accept")
            || behaviour == QLatin1String("accept_and_send");
        // At most one answering behaviour: ["accept", "accept_and_send"] fails at the second, and
        // so does a repeated "accept".
        if (answers && simulation.answer != Answer::None) {
            *error = QStringLiteral("can answer a share in one way only");
            return std::nullopt;
        }
        if (behaviour == QLatin1String("accept")) {
            simulation.answer = Answer::Accept;
        } else if (behaviour == QLatin1String("accept_and_send")) {
            simulation.answer = Answer::AcceptAndSend;
        } else if (behaviour == QLatin1String("share_on_sight")) {
            // toInt gives 0 for a missing or non-integer value, which fails the range check below.
            const int cardType = object.value(QStringLiteral("share_card_type")).toInt();
            if (cardType < CardType::Friendly || cardType > CardType::Both) {
                *error = QStringLiteral("\"share_on_sight\" needs \"share_card_type\" 1, 2 or 3");
                return std::nullopt;
            }
            simulation.shareOnSightCardType = cardType;
        } else if (behaviour != QLatin1String("ignore")) {
            *error = QStringLiteral("unknown behaviour \"%1\"").arg(behaviour);
            return std::nullopt;
        }
    }
    // "ignore" passes the checks and changes nothing.
    return simulation;
}
