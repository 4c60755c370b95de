#pragma once
// Records every analytics report in memory, in order; tests read `reports`.
#include <vector>

#include "platform/analytics/ReportingBackend.h"

class MemoryAnalytics : public ReportingBackend {
public:
    std::vector<AnalyticsReport> reports;

    // Reports of one service (and event, when given), in order.
    std::vector<AnalyticsReport> Of(const std::string& service, const std::string& event = {}) const;
    int Count(const std::string& service, const std::string& event = {}) const {
        return static_cast<int>(Of(service, event).size());
    }

protected:
    void Record(const AnalyticsReport& report) override { reports.push_back(report); }
};
