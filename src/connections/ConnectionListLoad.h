#pragma once
// What a fetched connection list becomes before it reaches the screen, made off the main thread
// (a list runs to a hundred thousand rows): the screen's own rows, and what the list base keeps of
// each row (its connection id, and its full name folded for the search). Entries without a usable
// connection id are dropped and a repeated id keeps one row (BackendAnswerRows).
#include "core/text/SearchFold.h"

#include <QJsonValue>
#include <QStringList>
#include <any>
#include <functional>

struct ConnectionListLoad
{
    std::any rows;          // the screen's own rows, in order
    QStringList ids;        // each row's connection id
    SearchFold::Keys names; // each row's full name, folded
    qsizetype count = 0;

    // Makes the load of an answer's "data"; runs on any thread and touches nothing else.
    using Maker = std::function<ConnectionListLoad(QJsonValue &&data)>;

    // My Connections: ConnectionsModel records (QList<std::shared_ptr<ConnectionsModel>>).
    static ConnectionListLoad ofConnectionRecords(QJsonValue &&data);
    // Shared Connections: the scrubbed rows themselves (QList<QJsonObject>).
    static ConnectionListLoad ofScrubbedRows(QJsonValue &&data);
};

// Lets a list of rows go on a worker: a hundred thousand rows take a while to free.
void letGoOffMainThread(std::any &&rows);
