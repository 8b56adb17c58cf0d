#pragma once
// Memory freed by the process goes back to the allocator, which keeps it resident for later
// use. After a large structure has been let go (a parsed answer of thousands of rows), the
// pages it leaves wholly unused can be handed back to the system at once.
namespace platform {

// Hands the allocator's wholly unused pages back to the system, where the C library can.
void returnFreedMemory();

} // namespace platform
