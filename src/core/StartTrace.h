#pragma once
// The start-up trace: with TOVALUNE_TRACE set (to anything but "0"), each
// phase of the start is written to standard error the first time it is
// reached, with the milliseconds since the process began:
//
//   tovalune trace: 41.3 ms (cpu 30.2 ms, 1528 page faults) window made
//
// the processor time the process has used by then, which a busy machine
// changes far less, and the page faults it has taken. It tells where the time from the start to the first
// letter goes. Without the variable a mark costs one test of a flag.
namespace tova::trace {

bool enabled();
// Notes the phase, once: later marks of the same phase say nothing.
void mark(const char* phase);
// True when tracing and the phase was marked.
bool reached(const char* phase);

}  // namespace tova::trace
