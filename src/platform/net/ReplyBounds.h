#pragma once
// Bounds on what one network reply may cost: a body size and an overall deadline. A server that
// sends too much, or trickles its answer forever, has its reply aborted; the reply then tells
// which bound it passed.
#include <QtGlobal>

class QNetworkReply;

namespace platform {

enum class ReplyBound { None, TooLarge, Deadline };

// Aborts the reply once its body passes maximumBytes (as announced, or as received after any
// decompression) or once deadlineMs have passed since now.
void boundReply(QNetworkReply *reply, qint64 maximumBytes, int deadlineMs);

// The bound that ended the reply, or None.
ReplyBound passedBound(const QNetworkReply *reply);

} // namespace platform
