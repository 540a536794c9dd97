// A generator (the slide show) run as an operation.

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "engine/OperationTable.h"
#include "engine/Queue.h"

namespace tavrik {
namespace {

struct Reports : IQueueObserver {
    std::vector<std::string> progress;
    std::vector<std::string> statuses;
    void SetProgress(int position, int maximum) override {
        progress.push_back(std::to_string(position) + "/" + std::to_string(maximum));
    }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
};

// A generator that fails halfway leaves the progress bar at 0 and the status line clear for the
// error, as a failed pass does, not showing the picture it stopped at as if it were under way;
// one that ends well says it is done.
TEST(GeneratorRunTest, AFailureResetsProgressAndStatusAndSuccessSaysDone) {
    for (const bool fails : {true, false}) {
        Operation op = MakeRow(FileMode::Images, PassKind::Generator, "test-show", "Show",
                               "Test Show", "Showing...", "Done showing.");
        op.generate = [fails](const std::string&, const std::vector<std::string>&,
                              IQueueObserver* observer, const RunOptions&) {
            observer->SetProgress(2, 3);
            observer->SetStatus("Creating slideshow page 2 of 3");
            if (fails) Fail("The picture b.jpg is damaged");
        };
        TQueue queue;
        for (const char* name : {"/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg"}) queue.Add(name);
        Reports reports;
        queue.SetObserver(&reports);
        if (fails) {
            EXPECT_THROW(RunOperation(op, queue, BuildBlock(op, "")), TavrikError);
            EXPECT_EQ(reports.progress.back(), "0/3");
            EXPECT_EQ(reports.statuses.back(), "");
        } else {
            RunOperation(op, queue, BuildBlock(op, ""));
            EXPECT_NE(reports.statuses.back().find("Done showing."), std::string::npos)
                << reports.statuses.back();
        }
    }
}

}  // namespace
}  // namespace tavrik
