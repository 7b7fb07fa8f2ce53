#pragma once
#include <functional>

namespace varnelo {

// Sender is the object doing the work; no handler relies on it.
using TNotifyEvent = std::function<void(void* sender)>;
// Step counts up to Max. A handler sets Abort (false before each call) to stop the work.
using TPGProgressEvent = std::function<void(void* sender, int step, int max, bool& abort)>;

}  // namespace varnelo
