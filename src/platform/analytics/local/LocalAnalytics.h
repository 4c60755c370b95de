#pragma once
// Appends one JSON line per report to analytics.jsonl in the save directory:
//   {"service":"tenjin","kind":"event","event":"level_complete","value":"1","utc":"2026-12-22T19:50:01.250Z"}
// The file is opened on the first report and flushed after every line. Service keys never
// reach it.
#include <cstdio>
#include <string>

#include "platform/analytics/ReportingBackend.h"

class LocalAnalytics : public ReportingBackend {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    explicit LocalAnalytics(std::string directory);
    ~LocalAnalytics() override;
    const std::string& Path() const { return path_; }

protected:
    void Record(const AnalyticsReport& report) override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
