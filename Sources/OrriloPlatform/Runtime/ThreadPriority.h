#pragma once

// How much of the processor a thread claims when others want it too.
namespace ThreadPriority {

// The nice value of background work.
constexpr int backgroundNice = 10;

// For work nobody is waiting on this instant (decoding pictures ahead of display): the calling
// thread gives way to the interface thread and to other programs whenever they want the
// processor, and runs at full speed when they do not. Returns whether the change took.
bool makeCurrentThreadBackground();

// The nice value of the calling thread.
int currentThreadNice();

} // namespace ThreadPriority
