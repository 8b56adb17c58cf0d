// The country list of the phone-number fields.
#include "Endpoints.h"
#include "LocalBackend.h"

void registerCountryEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    // Public: the landing screen asks before anyone has signed in.
    backend.addEndpoint(QStringLiteral("getCountries"), QHttpServerRequest::Method::Get,
                        LocalBackend::Access::Public, [&state](const ReceivedRequest &) {
                            return BackendReply::success(state.countries(),
                                                         QStringLiteral("Country list"));
                        });
}
