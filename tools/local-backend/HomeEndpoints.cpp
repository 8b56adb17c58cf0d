#include "Endpoints.h"
#include "LocalBackend.h"

void registerHomeEndpoints(LocalBackend &backend)
{
    Q_UNUSED(backend)
}
