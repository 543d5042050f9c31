// Placeholder until this stage is built.
#include "report/profit_export.hpp"

double round2(double value) {
    return value;
}
void exportReport(const Tables&, const Settings&, const std::string&) {}
