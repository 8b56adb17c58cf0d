#pragma once
// The script of a simulated person: a fixed position and how it answers, so tests and local runs
// have someone on the other side of the live channel.
#include "GeoPoint.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct Simulation
{
    // What the person does with a card shared with it.
    enum class Answer { None, Accept, AcceptAndSend };

    GeoPoint position;
    Answer answer = Answer::None;
    // When non-zero, the person shares this card type with a user first reported near it.
    int shareOnSightCardType = 0;

    // {"lat": 51.5, "lng": -0.12, "behaviour": ["share_on_sight", "accept"], "share_card_type": 1}
    // with the behaviours "accept", "accept_and_send", "share_on_sight" and "ignore".
    static std::optional<Simulation> fromJson(const QJsonObject &object, QString *error);
};
