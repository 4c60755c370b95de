#pragma once
// Appends one JSON line per report to analytics.jsonl in the save directory:
//   {"service":"tenjin","kind":"event","event":"level_complete","value":"1","utc":"2026-12-22T19:50:01.250Z"}
// The file is opened on the first report and flushed after every line. Service keys never
// reach it. It is written only if it is a regular file (a FIFO or device in its place drops the
// reports with one warning). When a line would take it past `maxBytes` it is renamed
// analytics.jsonl.1 (replacing the older one) and a new file is begun.
#include <cstdio>
#include <string>

#include "platform/analytics/ReportingBackend.h"

class LocalAnalytics : public ReportingBackend {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    explicit LocalAnalytics(std::string directory);
    ~LocalAnalytics() override;
    const std::string& Path() const { return path_; }
    static constexpr long long MaxBytes = 4ll << 20;
    long long maxBytes = MaxBytes;

protected:
    void Record(const AnalyticsReport& report) override;

private:
    bool Open();
    void Rotate();
    std::string path_;
    long long size_ = 0;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
