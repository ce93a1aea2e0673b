// How the trainer shows an error that ends a user action or a timer tick: every event handler
// and tick runs through RunGuarded(), which catches the error, shows its text in a message
// box (or hands it to a recorder in tests) and lets the program go on. UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace trainer {

class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void report(const QString& message) = 0;

    // The reporter in use: message boxes unless a test installed another.
    static ErrorReporter& current();
    static void install(ErrorReporter* reporter);  // nullptr restores message boxes
};

// Collects reported messages instead of showing them; installs itself while it lives.
class RecordingReporter : public ErrorReporter {
public:
    RecordingReporter();
    ~RecordingReporter() override;
    void report(const QString& message) override { messages.append(message); }
    QStringList messages;
};

// The message box that shows an error: the whole message on one line.
std::unique_ptr<QMessageBox> ErrorBox(const QString& message, QWidget* parent = nullptr);

// Runs one handler. A common::FileError (or any std::exception) ends it at that point; its
// text is reported. Returns false when the handler failed.
bool RunGuarded(const std::function<void()>& handler);

// Runs a timer tick. A fault that repeats on every tick is reported once until a tick
// succeeds again, so a missing picture does not open a new message box every 100 ms.
class TickGuard {
public:
    bool run(const std::function<void()>& tick);

private:
    QString lastReported_;
};

}  // namespace trainer
