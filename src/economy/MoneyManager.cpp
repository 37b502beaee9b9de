/*
 * Keeps the balance that purchases and income change. Buy and AddMoney each read it, store the
 * result, then give the UI the balance before, the balance after and the signed change. Income and
 * the start also pass the new balance to HireManager.
 */
#include "economy/MoneyManager.h"

#include "core/GameManager.h"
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
    // Refused before anything is written. A price equal to the balance goes through and leaves 0.
    if (balance < price) return false;
    const float after = balance - price;
    SetCurrentMoney(after);
    UiManager::instance()->SetTextMoney(after + price, after, -price);
    return true;
}

void MoneyManager::AddMoney(float m) {
    // Negative amounts still lower the balance but do not count as earned.
    if (m > 0.0f) earnedThisRun_ += m;
    const float after = CurrentMoney() + m;
    SetCurrentMoney(after);
    UiManager::instance()->SetTextMoney(after - m, after, m);
    HireManager::instance()->CanAddManager(after);
}
