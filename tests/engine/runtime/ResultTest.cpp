#include "engine/runtime/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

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

// A result takes a failure, never a status that may be a success: a plain
// Status does not convert, a Failure does; a status checked to have failed
// is passed on as Failure(status), which refuses a success.
static_assert(!std::is_constructible_v<Result<int>, Status>);
static_assert(!std::is_convertible_v<Status, Result<int>>);
static_assert(!std::is_convertible_v<const Status&, Result<std::string>>);
static_assert(std::is_convertible_v<engine::Failure, Result<int>>);
static_assert(std::is_convertible_v<engine::Failure, Status>);
static_assert(!std::is_convertible_v<Status, engine::Failure>);

TEST(Result, APassedOnFailureKeepsItsMessageAndASuccessIsRefused) {
    const Status failed = Status::Fail("park.json: no such file");
    Result<int> passed = engine::Failure(failed);
    EXPECT_FALSE(passed.Ok());
    EXPECT_EQ(passed.Error(), "park.json: no such file");
    Result<std::string> again = passed.ToFailure();
    EXPECT_EQ(again.Error(), "park.json: no such file");
#ifdef NDEBUG
    Result<int> refused = engine::Failure(Status());
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error(), engine::Failure::kPassedSuccess);
#else
    EXPECT_DEATH((void)engine::Failure(Status()), "a successful Status was passed on as a failure");
#endif
}
