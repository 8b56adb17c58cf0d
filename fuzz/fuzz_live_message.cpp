// A live-channel message, as the backend pushes it to a signed-in user: parsed, logged, and
// dispatched by its "key" (new requests, answers to requests, cards to save, anything else).
#include "FuzzSupport.h"

#include "AppFuzzing.h"

namespace {
AppDelegate *delegate = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    delegate = fuzz::launchApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    delegate->didReceiveMessageWithString(nullptr, QString::fromUtf8(fuzz::bytes(data, size)));
    fuzz::settle();
    return 0;
}
