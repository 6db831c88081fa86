// instance.h: one running copy per user: later starts find the first through a local socket
// named after the window class and ask it to raise its window.
#pragma once
#include <string>

namespace kestrel::platform {

// True when a copy already runs under this class name; it has been asked to raise its window.
bool askRunningInstanceToRaise(const std::string& className);
// Answers later starts by calling `onRaise` on the window thread.
bool listenForLaterInstances(const std::string& className, void (*onRaise)());

}  // namespace kestrel::platform
