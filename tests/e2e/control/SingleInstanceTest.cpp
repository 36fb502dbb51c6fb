// Copies of the radio started at the same moment on one phone: however their starts
// interleave, exactly one comes up and drives the tuner, every other one hands over to it
// and ends.
#include "RadioSession.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;

namespace {

struct Burst {
    int copies;
    int rounds;
};

class SimultaneousStarts : public RadioTest, public ::testing::WithParamInterface<Burst> {};

// Reaps the copies that have ended; the exit codes of those go into `codes`.
void reap(std::vector<Child>& copies, std::vector<int>& codes) {
    for (Child& c : copies) {
        if (c.pid <= 0) continue;
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            c.pid = -1;
            if (c.out >= 0) ::close(c.out);
            c.out = -1;
        }
    }
}

// Ends the copies still running when a round fails half-way, so none outlives the test.
struct KillLeft {
    std::vector<Child>& copies;
    ~KillLeft() {
        for (Child& c : copies)
            if (c.pid > 0) c.wait(0);
    }
};

int alive(const std::vector<Child>& copies) {
    int n = 0;
    for (const Child& c : copies) n += c.pid > 0;
    return n;
}

}  // namespace

TEST_P(SimultaneousStarts, ExactlyOneRunsAndTheOthersHandOverAndEnd) {
    const Burst burst = GetParam();
    for (int round = 0; round < burst.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(phone({"trace", "--clear"}).code, 0);
        std::vector<Child> copies;
        KillLeft killLeft{copies};
        for (int i = 0; i < burst.copies; ++i) copies.push_back(spawn(bin("tessaro"), {}));
        for (const Child& c : copies) ASSERT_GT(c.pid, 0);

        // The ones that hand over end by themselves; a second running copy never would.
        std::vector<int> codes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (alive(copies) > 1 && std::chrono::steady_clock::now() < deadline) {
            reap(copies, codes);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(alive(copies), 1) << "copies still running besides the first";
        for (int code : codes) EXPECT_EQ(code, 0);

        // The one left is the radio: its window answers, and it alone powered the tuner.
        ASSERT_EQ(phone({"wait-window", "FM Radio", "--timeout", "8000"}).code, 0);
        for (Child& c : copies)
            if (c.pid > 0) std::swap(radio_, c);
        EXPECT_EQ(closeRadio(), 0);
        EXPECT_EQ(phone({"wait-window", "FM Radio", "--gone", "--timeout", "5000"}).code, 0) << "a window outlived the close";
        int powerOns = 0;
        for (const std::string& line : trace()) powerOns += line.rfind("POWER_ON", 0) == 0;
        EXPECT_EQ(powerOns, 1) << phone({"trace"}).out;
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, SimultaneousStarts, ::testing::Values(Burst{2, 30}, Burst{10, 10}),
                         [](const auto& info) { return std::to_string(info.param.copies) + "AtOnce"; });
