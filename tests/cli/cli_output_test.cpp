// The output streams of kadexa-cli's commands: each thread writes where its guard says, the
// process's streams outside any guard, and an ended guard restores what was before.
#include "cli/cli_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kadexa::cli {
namespace {

// A memory stream and its text.
struct Buffer {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    std::string text() {
        std::fflush(file);
        return {data, size};
    }
    ~Buffer() {
        std::fclose(file);
        std::free(data);
    }
};

TEST(CliOutput, EachThreadWritesToItsOwnStreams) {
    EXPECT_EQ(out(), stdout);
    EXPECT_EQ(err(), stderr);
    constexpr int kThreads = 4;
    std::vector<Buffer> outs(kThreads), errs(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const OutputTo to(outs[t].file, errs[t].file);
            for (int k = 0; k < 100; ++k) {
                std::fprintf(out(), "%d", t);
                std::fprintf(err(), "e%d", t);
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(outs[t].text(), std::string(100, static_cast<char>('0' + t)));
        std::string said;
        for (int k = 0; k < 100; ++k) said += "e" + std::to_string(t);
        EXPECT_EQ(errs[t].text(), said);
    }
    EXPECT_EQ(out(), stdout) << "this thread's streams were never changed";
}

TEST(CliOutput, AnEndedGuardRestoresTheStreamsBeforeIt) {
    Buffer a, b;
    {
        const OutputTo outer(a.file, a.file);
        {
            const OutputTo inner(b.file, b.file);
            EXPECT_EQ(out(), b.file);
        }
        EXPECT_EQ(out(), a.file);
        EXPECT_EQ(err(), a.file);
    }
    EXPECT_EQ(out(), stdout);
    EXPECT_EQ(err(), stderr);
}

}  // namespace
}  // namespace kadexa::cli
