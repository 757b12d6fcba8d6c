#pragma once
// The coin balance in the preference store and the on-screen coin counter.

class CoinsHandler {
  public:
    /// Writes 0 under "Coins" when the key is absent.
    static void initCoins();
    static int GetCoins();
    static bool CanBuy(int cost);
    static void CreditCoins(int earnedCoins);
    /// Callers test CanBuy first; this does not check the balance.
    static void DebitCoins(int cost);
    /// Shows the balance on the object tagged "Coins".
    static void UpdateScreen();
    /// Shows `value` on the object tagged "Coins" (a counter counting towards the balance).
    static void ShowOnScreen(int value);
};
