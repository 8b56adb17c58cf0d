// Form bodies with outside text: NUL-separated values built into a body as the screens build them
// and read back by the local backend's decoder. Every value must come back as it went in, in its
// own pair, whatever it holds ("&", "=", "+", "%", line breaks, non-ASCII).
#include "FuzzSupport.h"

#include "FormDecoding.h"
#include "core/net/DataStoreClass.h"
#include "core/net/FormBody.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_form_body";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &field : fuzz::fields(data, size))
        pairs.append({QStringLiteral("k%1").arg(pairs.size()), QString::fromUtf8(field)});
    const QString body = FormBody::build(pairs);
    FUZZ_CHECK(FormDecoding::decode(body.toUtf8()) == pairs);

    const platform::URLRequest request =
        DataStoreClass::sharedInstance().FormDataRequest_POST_withParameters(body, QStringLiteral("form"));
    FUZZ_CHECK(request.HTTPBody == body.toLatin1());
    return 0;
}
