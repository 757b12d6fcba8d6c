/*
 * Keeps the coin balance in PlayerPrefs and mirrors it on a tagged text. The store is the single
 * source: no balance is cached here, and credits and debits save before they refresh the screen,
 * so a missing counter loses no coins.
 */
#include "game/CoinsHandler.h"

#include <limits>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/PrefsHandler.h"

using engine::PlayerPrefs;

namespace {
// The balance never wraps around: a sum past the int range stops at its end.
int Saturate(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

void CoinsHandler::initCoins() {
    // An existing balance is left alone, so calling this again does not reset it.
    if (PlayerPrefs::HasKey(PrefsHandler::COINS)) return;
    PlayerPrefs::SetInt(PrefsHandler::COINS, 0);
    PlayerPrefs::Save();
}

int CoinsHandler::GetCoins() {
    return PlayerPrefs::GetInt(PrefsHandler::COINS, 0);
}

bool CoinsHandler::CanBuy(int cost) {
    // Computed in 64 bits, so a large negative cost cannot overflow the subtraction; a balance
    // equal to the cost is enough.
    return static_cast<long long>(GetCoins()) - cost >= 0;
}

void CoinsHandler::CreditCoins(int earnedCoins) {
    PlayerPrefs::SetInt(PrefsHandler::COINS, Saturate(static_cast<long long>(GetCoins()) + earnedCoins));
    PlayerPrefs::Save();
    UpdateScreen();
}

void CoinsHandler::DebitCoins(int cost) {
    engine::Debug::Log("Reduce Coins = " + std::to_string(cost));
    PlayerPrefs::SetInt(PrefsHandler::COINS, Saturate(static_cast<long long>(GetCoins()) - cost));
    PlayerPrefs::Save();
    UpdateScreen();
}

void CoinsHandler::UpdateScreen() {
    ShowOnScreen(GetCoins());
}

void CoinsHandler::ShowOnScreen(int value) {
    engine::GameObject* counter = engine::GameObject::FindWithTag("Coins");
    if (!counter) {
        engine::Debug::Log("Coins Text not found");
        return;
    }
    auto* text = counter->GetComponent<engine::Text>();
    // The tagged object may be a container with the text on a child.
    if (!text) text = counter->GetComponentInChildren<engine::Text>(true);
    if (!text) {
        engine::Debug::Log("Coins Text not found");
        return;
    }
    text->text = std::to_string(value);
}
