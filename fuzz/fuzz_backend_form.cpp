// The local backend's form decoder with any body or query string. Whatever it reads must survive
// being written again as a form and read back.
#include "FuzzSupport.h"

#include "FormDecoding.h"
#include "core/net/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray encoded = fuzz::bytes(data, size);
    const QList<QPair<QString, QString>> pairs = FormDecoding::decode(encoded);
    (void)FormDecoding::decodeComponent(encoded);

    QStringList written;
    for (const auto &[key, value] : pairs)
        written << FormBody::encode(key) + QLatin1Char('=') + FormBody::encode(value);
    FUZZ_CHECK(FormDecoding::decode(written.join(QLatin1Char('&')).toUtf8()) == pairs);
    return 0;
}
