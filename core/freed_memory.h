#pragma once

namespace vexan::core {

// Returns freed heap memory to the system (malloc_trim where the C library has it). The
// allocator otherwise keeps what a large piece of work freed resident for the process's life.
void return_freed_memory();

}  // namespace vexan::core
