#include "kr/app/message_sink.h"

#include <QMessageBox>
#include <QPointer>

namespace kr {
namespace {

class Boxes : public MessageSink {
public:
    void warn(QWidget* parent, const QString& text) override {
        QMessageBox::warning(parent, QStringLiteral("KR"), text);
    }
    // One box at a time: while it is open, further errors only reach the log, so a burst of
    // connection errors cannot pile up windows.
    void notify(QWidget* parent, const QString& text) override {
        if (open_) return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KR"), text,
                                    QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        open_ = box;
        box->show();
    }

private:
    QPointer<QMessageBox> open_;
};

}  // namespace

MessageSink& BoxMessageSink() {
    static Boxes boxes;
    return boxes;
}

}  // namespace kr
