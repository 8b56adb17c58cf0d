#pragma once
// Merges a "near_by_customer" list into the people already listed, by "id" compared as text:
// a person whose id is listed replaces every listed copy in place, a new one is appended, and
// nobody is removed. Entries without an id (null, numbers, lists, objects without "id") are
// dropped, and a received list keeps one entry per id: where its first copy stands, with the
// contents of its last. Linear in the two lengths: the people are indexed by id once per merge.
#include <QJsonObject>
#include <QList>
#include <QString>

namespace NearbyMerge {

// The "%@" text of the person's "id".
QString idOf(const QJsonObject &person);

void merge(QList<QJsonObject> &listed, const QList<QJsonObject> &received);

} // namespace NearbyMerge
