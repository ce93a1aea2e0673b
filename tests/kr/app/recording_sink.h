// A message sink that records what the dialogs would show, for the window tests.
#pragma once

#include <QStringList>

#include "kr/app/message_sink.h"

namespace kr::test {

class RecordingSink : public MessageSink {
public:
    void warn(QWidget*, const QString& text) override { warnings.append(text); }
    void notify(QWidget*, const QString& text) override { notices.append(text); }
    QStringList warnings;
    QStringList notices;
};

}  // namespace kr::test
