// A ConsoleView that records what the console shows, for tests of the plain handlers. Files
// listed in `missing` fail to load the way a missing picture does.
#pragma once

#include <QSet>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "trainer/console/console.h"

namespace trainer::test {

class RecordingConsoleView : public ConsoleView {
public:
    void loadPicture(std::string_view control, const QString& path) override {
        if (missing.contains(path)) {
            throw common::FileError(common::CannotOpenMessage(path, QStringLiteral("missing")));
        }
        pictures[std::string(control)] = path;
        loads.emplace_back(control, path);
    }
    void setControlVisible(std::string_view control, bool visible) override {
        this->visible[std::string(control)] = visible;
    }
    void setLampTimerInterval(int ms) override { interval = ms; }

    // The file name the control shows now ("autom_base.bmp"), empty when never loaded.
    QString shown(const std::string& control) const {
        const auto it = pictures.find(control);
        return it == pictures.end() ? QString() : it->second.section(u'/', -1);
    }

    std::map<std::string, QString> pictures;
    std::vector<std::pair<std::string, QString>> loads;
    std::map<std::string, bool> visible;
    QSet<QString> missing;
    int interval = 0;
};

}  // namespace trainer::test
