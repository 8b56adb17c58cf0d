// A backend answer body: the envelope, its log line (secrets masked) and the null scrubbing every
// screen applies to the answer's data.
#include "FuzzSupport.h"

#include "core/net/BackendAnswer.h"
#include "core/net/QmRemoveNull.h"
#include "platform/foundation/DebugLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BackendAnswer answer = BackendAnswer::fromBody(fuzz::bytes(data, size));
    FUZZ_CHECK(answer.envelope.isEmpty() || answer.json.isObject());
    (void)answer.logLine(QStringLiteral("Answer :%@"));
    (void)platform::DebugLog::redacted(answer.json);

    const QmRemoveNull &scrub = QmRemoveNull::sharedInstance();
    for (const bool empty : {true, false}) {
        const QJsonObject scrubbed = scrub.filterNullsDictionary(answer.data.toObject(), empty);
        // Scrubbing replaces values; it never adds or drops a key.
        FUZZ_CHECK(scrubbed.keys() == answer.data.toObject().keys());
    }
    (void)scrub.filterNullsArray(answer.data.toArray());
    (void)scrub.filterNullsString(answer.data);
    (void)scrub.filterNullsString_Empty(answer.envelope.value(QLatin1String("message")));
    return 0;
}
