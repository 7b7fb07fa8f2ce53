// Two threads write one counter without any order between them. The thread sanitizer must
// report it and fail the program; ctest expects exactly that failure.

#include <thread>

namespace {

int counter = 0;

void Count() {
    for (int i = 0; i < 1000; ++i) counter = counter + 1;
}

}  // namespace

int main() {
    std::thread first(Count), second(Count);
    first.join();
    second.join();
    return counter > 0 ? 0 : 1;
}
