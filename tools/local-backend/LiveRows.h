#pragma once
// The person rows the live channel sends: the nearby list, incoming requests and returned cards.
#include <QJsonObject>
#include <QString>

struct Account;
struct ConnectionRequest;
class BackendState;

class LiveRows
{
public:
    // One "customer_info" row of "near_by_customer": the person as the viewer sees it, with the
    // cards shared either way and whether a request between them waits. Photos are paths.
    static QJsonObject nearbyRow(const BackendState &state, const QString &viewerId,
                                 const Account &person);

    // The person with the fields of the given card type only (friendly: personal e-mail and
    // phone; business: professional name, business e-mail and phone), photos as full URLs
    // under imageBase. The data of "request_accepted_send".
    static QJsonObject cardData(const Account &person, int cardType, const QString &imageBase);

    // The data of "new_request": the requester's card data with the request's id and time.
    static QJsonObject requestRow(const ConnectionRequest &request, const Account &requester,
                                  const QString &imageBase);

    // A photo value as a full URL: paths go under imageBase, URLs and "" stay as they are.
    static QString imageUrl(const QJsonValue &value, const QString &imageBase);
};
