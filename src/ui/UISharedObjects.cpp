#include "ui/UISharedObjects.h"

#if __has_include("progress/StatisticsManager.h")
#include "progress/StatisticsManager.h"
#define RC_HAVE_STATISTICS 1
#endif

void UISharedObjects::Start() {
#ifdef RC_HAVE_STATISTICS
    StatisticsManager* stats = StatisticsManager::Instance();
    if (!stats) return;
    if (UIValueCounter* c = coinsCounter.Get()) c->SetValue(stats->CoinsCount().Value());
    if (UIValueCounter* g = gemsCounter.Get()) g->SetValue(stats->GemsCount().Value());
#endif
}
