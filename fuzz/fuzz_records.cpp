// The record builders: every record the store makes from a backend dictionary, with every field
// read back, and the compact JSON texts the store writes.
#include "FuzzSupport.h"

#include "core/store/StoreManager.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_records";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonValue value = fuzz::json(fuzz::bytes(data, size));
    StoreManager *store = StoreManager::shared();
    for (const QJsonObject &row : fuzz::objects(value)) {
        store->userProfile(row);
        store->RequestListUpdate(row);
        store->CountriesList(row);
        store->BusinessProfileUpdate(row);
        store->PersonalProfileUpdate(row);
        store->ConnectionsUpdate(row);
        const ConnectionsModel &connection = *store->connections_model;
        for (const QString &field : {connection.contact_id(), connection.full_name(), connection.business_image(),
                                     connection.personal_image(), connection.created_on(),
                                     connection.connection_type(), connection.connection_id(),
                                     connection.designation(), connection.professional_name(),
                                     connection.nick_name(), connection.is_shared()})
            FUZZ_CHECK(!field.isNull());
        const QString text = store->gettingJSONString_withDictionary(row);
        // The compact text reads back as the same dictionary.
        FUZZ_CHECK(QJsonDocument::fromJson(text.toUtf8()).object() == row);
    }
    (void)store->gettingJSONString_withArray(value.toArray());
    StoreManager::resetForTesting();
    return 0;
}
