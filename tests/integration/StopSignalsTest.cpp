// The stop signals' handlers nest: start-up holds them and a quiet run holds them again;
// when the quiet run ends and the window opens instead, its signals must end the process
// as they do for any window.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>

#include "platform/StopSignals.h"

namespace {

using Handler = void (*)(int);
Handler HandlerOf(int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

TEST(StopSignals, NestedHoldersGiveBackWhatWasThereOnlyAtTheOutermost) {
    const int sigs[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
    Handler before[4];
    for (int i = 0; i < 4; ++i) before[i] = HandlerOf(sigs[i]);
    std::optional<StopSignals> outer(std::in_place);
    const Handler held = HandlerOf(SIGTERM);
    ASSERT_NE(held, before[0]);
    {
        StopSignals inner;
        EXPECT_EQ(HandlerOf(SIGTERM), held);
    }
    EXPECT_EQ(HandlerOf(SIGTERM), held);  // the outer still holds them
    outer.reset();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(HandlerOf(sigs[i]), before[i]) << sigs[i];
}

}  // namespace
