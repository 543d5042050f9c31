// The profit workbook: every BUFF sale linked to its Steam purchase, one row each.
#pragma once

#include <string>

#include "app/settings.hpp"
#include "history/tables.hpp"

// Two places after the decimal point, halves away from zero, of the value's shortest numeral.
double round2(double value);

// The workbook stage (named "export" by its users; that word is reserved in C++).
void exportReport(const Tables& tables, const Settings& settings,
                  const std::string& workingDirectory);
