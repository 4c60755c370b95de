/*
 * Filters the recorded reports by service and event; an empty event matches every report of that
 * service.
 */
#include "platform/analytics/memory/MemoryAnalytics.h"

std::vector<AnalyticsReport> MemoryAnalytics::Of(const std::string& service, const std::string& event) const {
    std::vector<AnalyticsReport> out;
    for (const AnalyticsReport& r : reports)
        if (r.service == service && (event.empty() || r.event == event)) out.push_back(r);
    return out;
}
