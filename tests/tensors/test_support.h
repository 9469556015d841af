#pragma once

// Counts the heap allocations made by the test program, to show that code which
// must not allocate does not.
namespace tensors_test {
long allocations();
}
