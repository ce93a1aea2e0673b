#include "trainer/ui/error_reporter.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "common/files.h"

namespace trainer {
namespace {

class MessageBoxReporter : public ErrorReporter {
public:
    void report(const QString& message) override {
        const std::unique_ptr<QMessageBox> box = ErrorBox(message, QApplication::activeWindow());
        box->exec();
    }
};

ErrorReporter* g_installed = nullptr;

// Runs the handler; returns the error text, or a null string when it succeeded.
QString runCatching(const std::function<void()>& handler) {
    try {
        handler();
        return {};
    } catch (const common::FileError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

}  // namespace

std::unique_ptr<QMessageBox> ErrorBox(const QString& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QApplication::applicationName(),
                                             QString(), QMessageBox::Ok, parent);
    // One unbroken line: a plain text that is wider than the box's own limit would be wrapped
    // at any blank, the system's reason ("Is a directory") split over two lines.
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(message.toHtmlEscaped()));
    return box;
}

ErrorReporter& ErrorReporter::current() {
    static MessageBoxReporter boxes;
    return g_installed ? *g_installed : boxes;
}

void ErrorReporter::install(ErrorReporter* reporter) { g_installed = reporter; }

RecordingReporter::RecordingReporter() { install(this); }
RecordingReporter::~RecordingReporter() { install(nullptr); }

bool RunGuarded(const std::function<void()>& handler) {
    const QString error = runCatching(handler);
    if (error.isNull()) return true;
    ErrorReporter::current().report(error);
    return false;
}

bool TickGuard::run(const std::function<void()>& tick) {
    const QString error = runCatching(tick);
    if (error.isNull()) {
        lastReported_.clear();
        return true;
    }
    if (error != lastReported_) {
        lastReported_ = error;
        ErrorReporter::current().report(error);
    }
    return false;
}

}  // namespace trainer
