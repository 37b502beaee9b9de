#include "engine/runtime/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine::Result;
using engine::Status;

namespace {

Result<std::unique_ptr<int>> MakeOrFail(bool fail) {
    if (fail) return Result<std::unique_ptr<int>>::Fail("settings.db: read-only file system");
    return std::make_unique<int>(7);
}

}  // namespace

TEST(Result, CarriesAValueOrAMessageAndConvertsToStatus) {
    Result<std::unique_ptr<int>> ok = MakeOrFail(false);
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(**ok, 7);
    EXPECT_TRUE(ok.ToStatus().Ok());
    std::unique_ptr<int> taken = std::move(ok).Value();
    EXPECT_EQ(*taken, 7);

    Result<std::unique_ptr<int>> failed = MakeOrFail(true);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Error(), "settings.db: read-only file system");
    Status s = failed.ToStatus();
    EXPECT_FALSE(s.Ok());
    EXPECT_EQ(s.Error(), failed.Error());

    // A failure carried up through a status keeps its message.
    Result<std::string> passedOn = Status::Fail("no display");
    EXPECT_FALSE(passedOn.Ok());
    EXPECT_EQ(passedOn.Error(), "no display");
    EXPECT_TRUE(Status().Ok());
    EXPECT_TRUE(Status().Error().empty());
}
