// threads.h: the one worker thread and its cooperative pause: the worker parks at a point of
// its own choosing, so a pause never stops it while it holds anything.
#pragma once

namespace kestrel::platform {

bool startThread(void (*body)());
bool threadExists();
// Returns once the worker is parked in parkPoint (at once when there is none or it has ended).
void suspendThread();
void resumeThread();
// Called by the worker where it may be parked; waits while a pause is asked for.
void parkPoint();
// Waits for the worker to end; afterwards no thread exists.
void joinThread();

}  // namespace kestrel::platform
