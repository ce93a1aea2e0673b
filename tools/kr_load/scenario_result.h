// One row of the load run's report: a scenario's clients and how they fared. Plain value.
#pragma once

#include <QString>

namespace krload {

struct ScenarioResult {
    QString name;
    int clients = 0;
    int passed = 0;
    int closedByServer = 0;
    int unfinished = 0;  // still within their time limit when the run ended
    QString note;
};

}  // namespace krload
