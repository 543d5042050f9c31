// A whole run over generated pages, as the fake sites serve it: the account pages of the complete
// run's fixtures, then BUFF, trade and purchase pages of linked items (tests/support/sample_pages)
// at the addresses the run asks for, in that order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinledger {

// The complete run's fixtures: its settings (the window the sample pages lie in), cookie files
// and account pages.
inline const std::string sampleRunFixtures = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/end_to_end";

enum class PageKind { other, buff, trade, purchase };

struct SampleRoute {
    const char* site; // "buff", "community" or "api"
    std::string path; // with its query; the first trade page's answers any query
    std::string body;
    PageKind kind = PageKind::other;
};

// Pages of 100 sales, 50 trades and 100 purchases; the n-th sale, trade and purchase are linked.
std::vector<SampleRoute> sampleRunRoutes(int buffPages, int tradePages, int purchasePages);

// scenario.json and a body file per route, in the directory.
void writeSampleScenario(const std::string& directory, const std::vector<SampleRoute>& routes);

// config.txt and both cookie files of the complete run, in the run's working directory.
void writeSampleRunInputs(const std::string& directory);

// The first trade page's request as a run started at the given time makes it.
std::string sampleTradePath(std::int64_t time, const std::string& tradeID);

} // namespace skinledger
