// The information screens' endpoints: the FAQ, the about page and the contact details, as the
// demo data holds them.
#include "Endpoints.h"
#include "LocalBackend.h"

// Registers three signed-in GET endpoints, each answering with one named page of the state. When
// the stored value has the wrong shape, "faq" falls back to an empty array and the other two to an
// empty object.
void registerInformationEndpoints(LocalBackend &backend)
{
    BackendState &state = backend.state();
    struct Page
    {
        const char *endpoint;
        const char *name;
        bool isList;
    };
    for (const Page page : {Page{"getFaq", "faq", true}, Page{"getAboutUs", "about", false},
                            Page{"getContactUs", "contact", false}}) {
        const QString name = QLatin1String(page.name);
        const bool isList = page.isList;
        backend.addEndpoint(QLatin1String(page.endpoint), QHttpServerRequest::Method::Get,
                            LocalBackend::Access::SignedIn, [&state, name, isList](const ReceivedRequest &) {
                                QJsonValue content = state.informationPage(name);
                                if (isList ? !content.isArray() : !content.isObject())
                                    content = isList ? QJsonValue(QJsonArray()) : QJsonValue(QJsonObject());
                                return BackendReply::success(content, QStringLiteral("Success"));
                            });
    }
}
