#include "economy/MoneyManager.h"

#include <cmath>

#include "core/GameManager.h"
#include "core/MoneySum.h"
#include "rides/HireManager.h"
#include "ui/UiManager.h"

PARK_REGISTER_COMPONENT(MoneyManager);

void MoneyManager::RegisterFields(engine::TypeBuilder<MoneyManager>&) {}

void MoneyManager::Start() {
    if (GameManager::instance()->isTesting) SetCurrentMoney(kTestingMoney);
    const float balance = CurrentMoney();
    // No change to show at start: the balance counts up without a pop-up.
    UiManager::instance()->ShowBalance(balance, balance);
    HireManager::instance()->CanAddManager(balance);
}

bool MoneyManager::CanBuy(int64_t cost) const {
    return CurrentMoney() >= static_cast<float>(cost);
}

bool MoneyManager::Buy(int64_t cost) {
    const float price = static_cast<float>(cost);
    const float balance = CurrentMoney();
    if (balance < price) return false;
    const float after = balance - price;
    SetCurrentMoney(after);
    UiManager::instance()->SetTextMoney(after + price, after, -price);
    return true;
}

void MoneyManager::AddMoney(float m) {
    float after = CurrentMoney() + m;
    float change = m;
    if (!std::isfinite(after)) {
        // At the largest finite balance a gain stops there (an amount that
        // is no number adds nothing): what is shown and counted is the
        // change that was made.
        const float before = CurrentMoney();
        after = MoneySum::Add(before, m);
        change = after - before;
    }
    if (change > 0.0f) earnedThisRun_ += change;
    SetCurrentMoney(after);
    UiManager::instance()->SetTextMoney(after - change, after, change);
    HireManager::instance()->CanAddManager(after);
}
