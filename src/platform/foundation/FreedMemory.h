#pragma once
// Memory freed by the process goes back to the allocator, which keeps it resident for later
// use. After a large structure has been let go (a parsed answer of thousands of rows), the
// pages it leaves wholly unused can be handed back to the system at once.
namespace platform {

// Hands the allocator's wholly unused pages back to the system, where the C library can.
void returnFreedMemory();

// Gives blocks of 256 KiB and more (answer bodies, parsed lists, pictures) pages of their own,
// handed back when they are freed. The C library otherwise raises that bound each time such a block
// is freed, and the large blocks that follow are carved from the heap, whose holes keep pages
// resident (1.5 MB more at the peak of a list of 10,000). Called once, first thing in the process.
void keepLargeBlocksApart();

} // namespace platform
