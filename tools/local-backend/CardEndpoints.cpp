#include "Endpoints.h"
#include "LocalBackend.h"

void registerCardEndpoints(LocalBackend &backend)
{
    Q_UNUSED(backend)
}
