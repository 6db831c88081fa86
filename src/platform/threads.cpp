// threads.cpp: the worker thread with a pause that is asked for and granted at a park point.
#include "platform/threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrel::platform {
namespace {

// Runs one worker that pauses only where it calls parkPoint. The flags are guarded by gate:
// suspendThread waits for parked or finished, and parkPoint waits for pauseAsked to clear. A
// parked worker must be resumed before joinThread, or the join does not return.
std::thread worker;
std::mutex gate;
std::condition_variable changed;
bool pauseAsked = false;
bool parked = false;
bool finished = false;

}  // namespace

bool startThread(void (*body)()) {
    // A worker that has ended stays joinable, so joinThread must come before a new start.
    if (worker.joinable() || !body) return false;
    {
        std::lock_guard lock(gate);
        pauseAsked = parked = finished = false;
    }
    worker = std::thread([body] {
        body();
        std::lock_guard lock(gate);
        finished = true;
        changed.notify_all();
    });
    return true;
}

bool threadExists() { return worker.joinable(); }

void suspendThread() {
    if (!worker.joinable()) return;
    std::unique_lock lock(gate);
    pauseAsked = true;
    changed.wait(lock, [] { return parked || finished; });
}

void resumeThread() {
    std::lock_guard lock(gate);
    pauseAsked = false;
    changed.notify_all();
}

void parkPoint() {
    std::unique_lock lock(gate);
    if (!pauseAsked) return;
    parked = true;
    changed.notify_all();
    // If a new suspend comes before this wakes, parked is still true and the worker simply keeps
    // waiting.
    changed.wait(lock, [] { return !pauseAsked; });
    parked = false;
}

void joinThread() {
    if (worker.joinable()) worker.join();
}

}  // namespace kestrel::platform
