/*
 * Sets the coin and gem counters to the shown balances at start, leaving them untouched without a
 * statistics manager.
 */
#include "ui/UISharedObjects.h"

#include "progress/StatisticsManager.h"

void UISharedObjects::Start() {
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return;
    if (UIValueCounter* c = coinsCounter.Get()) c->SetValue(stats->ShownBalance(ItemType::Coins));
    if (UIValueCounter* g = gemsCounter.Get()) g->SetValue(stats->ShownBalance(ItemType::Gems));
}
